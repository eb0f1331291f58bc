// The keyboard note queue and note triggering: key zones, MIDI and synth
// routing, envelopes, the filter LFO and the engine's note start.
#include <cmath>

#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "platform/timer/Timer.h"

namespace {

constexpr float kDegreesToRadians = 0.017452778f;   // 3.1415 / 180

// A sample that can start a voice.
bool HasValues(const Sample* s) { return s && s->GetData() && s->GetLength() > 0; }

// The key chosen for a voice: a fixed-pitch key counts as 60, then the instrument's transpose and
// the sample's relative note are added and the sum is held within 0..126. Key 64 with transpose
// -12 and relative note 5 gives 57; with fixed pitch it gives 53. The note indexes m_aFixedPitch,
// so it must already be range checked, as TriggerNote does.
int32_t VoiceNote(const Instrument* inst, const Sample* s, uint32_t note) {
    int32_t base = inst->m_aFixedPitch[note] ? 60 : int32_t(note);
    int32_t v = base + inst->m_nTranspose + s->GetRelativeNote();
    if (v < 0) v = 0;
    return v > 126 ? 126 : v;
}

// One LFO step of 360 / rate degrees, rising ones kept within [0, 360). The rate is held
// within the range the instrument editor allows.
float StepPhase(float phase, float rate, bool falling) {
    // A rate of zero would divide by zero below, and a NaN would stay in the stored phase, so both
    // fall back to the minimum.
    if (!std::isfinite(rate) || rate < kLfoRateMin) rate = kLfoRateMin;
    if (rate > kLfoRateMax) rate = kLfoRateMax;
    if (!std::isfinite(phase)) phase = 0.0f;
    float step = 360.0f / rate;
    if (falling) {
        // Falling: kept within (0, 360].
        phase = std::fmod(phase - step, 360.0f);
        // fmod keeps the sign of its first argument: phase 10 with a step of 20 gives -10, which
        // becomes 350. Exactly 0 becomes 360, so a falling ramp restarts from its top end.
        return phase <= 0.0f ? phase + 360.0f : phase;
    }
    phase = std::fmod(phase + step, 360.0f);
    return phase < 0.0f ? phase + 360.0f : phase;
}

}  // namespace

// --- queue ---

int SndPlayer::PlayNote(uint8_t note, uint8_t instrument, uint8_t volume) {
    // Track -1 asks Enqueue for the next track of the rotation.
    return Enqueue(note, instrument, -1, volume);
}

int SndPlayer::PlayNoteOnTrack(uint8_t note, uint8_t instrument, int track, uint8_t volume) {
    // Checked before queuing because a negative track would be taken as a request for the
    // rotation, and because PlayPendingNotes uses the track as an array index.
    if (track < 0 || track >= kPlayerTracks) return kNoteDropped;
    return Enqueue(note, instrument, track, volume);
}

// The lock orders the threads that add notes; PlayPendingNotes takes none and meets them through
// the two atomic counters. Head and tail count upwards without being reduced, so their unsigned
// difference is the fill level, and the remainder is taken just for indexing.
int SndPlayer::Enqueue(uint8_t note, uint8_t instrument, int track, uint8_t volume) {
    plat::MutexGuard guard(m_queueLock);
    const uint32_t tail = m_nQueueTail.load(std::memory_order_relaxed);
    // The acquire pairs with the release store of the head in PlayPendingNotes: a slot is written
    // again after its old request has been copied out. A full queue refuses the note before the
    // rotation moves.
    if (tail - m_nQueueHead.load(std::memory_order_acquire) >= uint32_t(kNoteQueueSize)) return kNoteDropped;
    if (track < 0) {
        // The next track of the rotation, taken whether or not it sounds.
        track = m_nNextTrack;
        m_nNextTrack = (m_nNextTrack + 1) % kPlayerTracks;
    }
    m_queue[tail % kNoteQueueSize] = NoteRequest{instrument, note, uint32_t(track), volume};
    // Published last, with release, so that the reader cannot see the new tail before the request
    // itself is in its slot.
    m_nQueueTail.store(tail + 1, std::memory_order_release);
    return track;
}

int SndPlayer::GetQueuedNotes() const {
    return int(m_nQueueTail.load(std::memory_order_acquire) - m_nQueueHead.load(std::memory_order_acquire));
}

// The reading side of the queue. The tail is loaded once, so notes added during the loop wait for
// the next call, and the notes of one batch share a single time stamp.
void SndPlayer::PlayPendingNotes() {
    uint32_t head = m_nQueueHead.load(std::memory_order_relaxed);
    const uint32_t tail = m_nQueueTail.load(std::memory_order_acquire);
    if (head == tail) return;
    const uint32_t now = plat::TimeGetTime();
    for (; head != tail; ++head) {
        const NoteRequest r = m_queue[head % kNoteQueueSize];
        int track = int(r.track);
        // 129 tells TriggerNote to use the sample's own volume.
        TriggerNote(r.instrument, r.note, r.volume == kQueueSampleVolume ? 129u : r.volume, track, now);
        // Stops whatever the pattern left running on this track, so that the following ticks do
        // not bend or slide the keyboard note.
        m_aTickEffect[track] = 0;
        m_aVolColumn[track] = 0;
        m_engine.UpdateChannel(m_engine.GetTrackChannel(track));
        // Moved on after each note, which frees its slot at once instead of at the end of the
        // batch.
        m_nQueueHead.store(head + 1, std::memory_order_release);
    }
}

// --- triggering ---

uint32_t SndPlayer::NextRandom() {
    // The C library's classic generator: 15-bit values 0..32767.
    m_nRandom = m_nRandom * 1103515245u + 12345u;
    return (m_nRandom >> 16) & 0x7FFF;
}

// Returns the cutoff for the note being started and moves the LFO on by one step, so this LFO
// advances per triggered note and not with time. The phase is kept in the instrument, so tracks
// playing the same instrument share it.
float SndPlayer::NextFilterCutoff(Instrument* inst) {
    InstrumentFilter& f = inst->m_filter;
    // Each setting read once: the filter screen may change them meanwhile.
    const float cutoff = f.cutoff, depth = f.lfoDepth, rate = f.lfoRate;
    const uint32_t kind = f.lfoKind;
    const float stored = f.lfoPhase;
    const float phase = std::isfinite(stored) ? stored : 0.0f;
    switch (kind) {
    case 1: {
        // Sine: with cutoff 1000 and depth 200, phase 0 gives 800, 90 about 1000 and 180 gives
        // 1200.
        float c = cutoff - std::cos(phase * kDegreesToRadians) * depth;
        f.lfoPhase = StepPhase(phase, rate, false);
        return c;
    }
    case 2: {
        // Square: the sign of the cosine picks one of the two extremes, with nothing in between.
        float c = std::cos(phase * kDegreesToRadians) * depth < 0.0f ? cutoff + depth : cutoff - depth;
        f.lfoPhase = StepPhase(phase, rate, false);
        return c;
    }
    case 3:
    case 4: {
        // Ramp from cutoff + depth at phase 0 to cutoff - depth at 360; cutoff 1000, depth 200 and
        // phase 90 give 1100. Kind 4 walks the same line backwards, which is why its phase may be
        // 360 but not 0 after a step.
        float c = cutoff - (2.0f * phase / 360.0f - 1.0f) * depth;
        f.lfoPhase = StepPhase(phase, rate, kind == 4);
        return c;
    }
    case 5:
        // Random within cutoff plus or minus depth; the stored phase is left alone.
        return cutoff - (2.0f * float(NextRandom()) / 32767.0f - 1.0f) * depth;
    default:
        return cutoff;
    }
}

// Starts a note in up to two independent ways: as a MIDI or song synth note when the instrument's
// MIDI switch is on, and as sample voices or channel state for its own synth. Volumes 0..128 are
// taken as given, and 129 or more means the sample's own. The result is true when either part
// started something.
bool SndPlayer::TriggerNote(uint32_t slot, uint32_t note, uint32_t volume, int track, uint32_t time) {
    if (note > kNoteMax || slot >= uint32_t(kSongInstruments)) return false;
    Instrument* inst = SongInstrument(int(slot));
    if (!inst || !m_engine.GetTrackChannel(track)) return false;
    bool started = false;

    const Relaxed<uint8_t>* settings = inst->m_midi;
    if (settings[kMidiOn]) {
        // One copy of the block: the extended screen may step it meanwhile.
        uint8_t midi[kMidiBlockSize];
        for (int i = 0; i < kMidiBlockSize; ++i) midi[i] = settings[i];
        // The MIDI part finds its sample with the untransposed note at full volume, just for its
        // relative note and its volume. Note 60 with transpose 12, relative note 0 and a MIDI
        // transpose of -24 is sent as key 48.
        const Sample* s0 = inst->GetSample(inst->GetZoneSample(int(note), 0, kKeyZoneMaxValue));
        int32_t key = int32_t(note);
        if (s0) key = int32_t(note) + inst->m_nTranspose + s0->GetRelativeNote();
        uint32_t velocity;
        if (volume <= 127)
            velocity = volume;
        else if (volume == 128)
            velocity = 127;
        else
            velocity = s0 ? (s0->GetVolume() > 127 ? 127 : s0->GetVolume()) : 127;
        key += int8_t(midi[kMidiTranspose]);
        if (key < 0) key = 0;
        if (key > 127) key = 127;
        // Bank, volume and balance are passed as 0xFFFF when their send switch is off; a volume or
        // balance byte cannot reach that value.
        uint32_t bank = midi[kMidiSendBank] ? uint32_t(MidiBankOf(midi)) : 0xFFFF;
        uint32_t vol = midi[kMidiSendVolume] ? midi[kMidiVolume] : 0xFFFF;
        uint32_t balance = midi[kMidiSendBalance] ? midi[kMidiBalance] : 0xFFFF;
        // Routes from 128 up name a song synth slot, so slot 5 becomes 133; otherwise the route is
        // the MIDI port.
        uint32_t route = inst->m_bUseSongSynth ? uint32_t(midi[kMidiSynthSlot] & 0x7F) + 128 : midi[kMidiPort];
        m_engine.TriggerMidiNote(track, uint8_t(route), uint8_t(key), midi[kMidiChannel], uint8_t(velocity),
                                 midi[kMidiProgram], uint8_t(slot), time, midi + kMidiControllerMap, vol, balance,
                                 bank);
        started = true;
    }

    // Key zones are searched with at most 127, so a note that uses its sample's own volume finds
    // the zone for the loudest notes.
    const int32_t lookup = volume >= 127 ? 127 : int32_t(volume);
    const int32_t zoneKey = int32_t(note) + inst->m_nTranspose;
    const Sample* s = inst->GetSample(inst->GetZoneSample(zoneKey, 0, lookup));
    if (!HasValues(s)) {
        // Without a playable sample just an instrument with its own synth goes on. For the others
        // the result still reports a MIDI note sent above.
        if (!inst->HasSynth()) return started;
        s = nullptr;
    }

    const int32_t noteVolume = !s ? 127 : (volume < 129 ? int32_t(volume) : int32_t(s->GetVolume()));
    const int32_t voiceNote = s ? VoiceNote(inst, s, note) : int32_t(note);
    const uint8_t pan = s ? s->GetPanning() : 128;
    // Taken after the last early return, so a note that starts nothing here does not advance the
    // LFO.
    const float cutoff = NextFilterCutoff(inst);

    // Must come before NewNoteAction: the release is meant for the old note, and afterwards the
    // track may already have another channel.
    ReleaseEnvelope(track);
    m_engine.NewNoteAction(track);
    MixChannel* ch = m_engine.GetTrackChannel(track);   // NewNoteAction may have swapped it

    ch->m_bSounding = 1;
    StartEnvelopes(inst->GetEnvelope(kEnvVolume, inst->NextVolumeEnvelope()),
                   inst->GetEnvelope(kEnvPanning, inst->NextPanEnvelope()),
                   inst->GetEnvelope(kEnvCutoff, inst->NextCutoffEnvelope()),
                   inst->GetEnvelope(kEnvResonance, inst->NextResonanceEnvelope()), track, pan, cutoff,
                   inst->m_filter.resonance);
    ch->m_bSounding = 0;

    // A new note starts with the full fade level and the key held, whatever the previous note left
    // in the channel.
    ch->m_nFadeOut = inst->m_nFadeOut;
    ch->m_nFade = 65536;
    ch->m_bKeyReleased = 0;

    // Bit k of the mask stands for send k: sends 0 and 2 switched on give 5. Levels of unused
    // sends stay 0.
    uint32_t sendMask = 0;
    float sendLevels[kNumSends] = {};
    for (int k = 0; k < kNumSends; ++k) {
        const InstrumentSend* send = inst->GetSend(k);
        if (!send || !send->on) continue;
        sendMask |= 1u << k;
        sendLevels[k] = send->level;
    }

    ch->m_nNoteVolume = noteVolume;
    // The whole product is shifted: note volume 100, envelope volume 32 and the full fade of 65536
    // give 50.
    int64_t channelVolume = int64_t(noteVolume) * ch->m_nEnvelopeVolume * ch->m_nFade >> 22;
    if (channelVolume > 128) channelVolume = 128;
    if (channelVolume < 0) channelVolume = 0;

    uint8_t subGroups = 0;
    for (int g = 0; g < kInstrumentSubGroups; ++g)
        if (inst->m_aSubGroupFeed[g]) subGroups |= uint8_t(1u << g);

    // An instrument with its own synth ends here and starts no sample voice, even if the zone
    // lookup found a sample.
    if (inst->HasSynth()) return true;

    // The sample cannot be null from here on: that case passed the check above just for
    // instruments with a synth, which have returned.
    const float* data = s->GetData();
    const uint32_t length = s->GetLength();
    const float v = inst->m_filter.volume;
    // The pan makes two gains that add up to 2v: 0.5 gives v and v, 0.25 gives 1.5v and 0.5v. The
    // output group is passed plus one because 0 means none.
    m_engine.StartNote(track, data, data + length, data + s->GetLoopEnd(), data + s->GetLoopStart(),
                       uint8_t(channelVolume), s->GetLoopType(), uint8_t(s->GetChannels()), uint8_t(slot), sendMask,
                       uint8_t(note), 2.0f * (1.0f - inst->m_fPan) * v, 2.0f * inst->m_fPan * v,
                       inst->m_bGroupOutput ? uint8_t(inst->m_nOutputGroup + 1) : 0, sendLevels,
                       inst->m_filter.on, cutoff, inst->m_filter.resonance, inst->m_filter.type,
                       uint32_t(voiceNote), int8_t(s->GetFineTune() + inst->m_nFineTune),
                       int32_t(inst->m_nNewNoteAction), subGroups, inst, s->AcquireBlock());

    // Layer 0 is the voice StartNote has begun; the further layers of the zone are added to the
    // same channel while it has voices left.
    const int layers = inst->GetZoneLayerCount(zoneKey, lookup);
    for (int k = 1; k < layers && k < kKeyZoneMaxLayers; ++k) {
        const Sample* layer = inst->GetSample(inst->GetZoneSample(zoneKey, k, lookup));
        if (!HasValues(layer) || ch->m_nVoices >= kMaxVoices) continue;
        const float* d = layer->GetData();
        m_engine.StartVoice(track, d, d + layer->GetLength(), d + layer->GetLoopEnd(), d + layer->GetLoopStart(),
                            layer->GetLoopType(), uint8_t(layer->GetChannels()), VoiceNote(inst, layer, note),
                            int8_t(layer->GetFineTune() + inst->m_nFineTune), layer->AcquireBlock());
        // The voice just added is the last one. It keeps its layer's own panning, as
        // StartEnvelopes runs the pan envelope for voice 0 alone.
        int voice = ch->m_nVoices - 1;
        ch->m_panEnv[voice].Stop();
        m_engine.SetTrackVoicePan(track, layer->GetPanning(), voice);
    }

    if (inst->m_bMuted) ch->m_bInstrumentMuted = 1;
    m_aVibratoPos[track] = m_aVibratoNeg[track] = 0;
    m_aTremoloPos[track] = m_aTremoloNeg[track] = 0;
    // Read after the note has started, since vibrato swings around the period of the new note.
    m_aVibratoBase[track] = float(m_engine.GetChannelPeriod(track, false));
    return true;
}

// Plays the note part of a cell. True means that the cell's own note started something; an
// instrument number without a note returns false even when it retriggers the held key, and
// ProcessRow then sets no start delay.
bool SndPlayer::PlayCellNote(int track, uint8_t note, uint8_t instrument, uint32_t time, uint32_t volume,
                             bool restartEnvelopes) {
    // Most cells hold neither: nothing to look up.
    if (note == kNoteEmpty && instrument == 0) return false;
    MixChannel* ch = m_engine.GetTrackChannel(track);
    if (!ch || !m_pSong) return false;
    if (note == kNoteOff) {
        NoteOff(track, time);
        return false;
    }
    if (note != kNoteEmpty) {
        if (instrument != 0) return TriggerNote(instrument - 1u, note, volume, track, time);
        // A note without an instrument number reuses the channel's last instrument and current
        // note volume; the volume passed in is ignored here.
        uint8_t last = m_engine.GetChannelLastInstrument(track);
        if (!SongInstrument(last)) return false;
        return TriggerNote(last, note, uint32_t(ch->m_nNoteVolume), track, time);
    }
    if (instrument == 0) return false;

    const uint32_t slot = instrument - 1u;
    const int32_t key = m_engine.GetChannelKey(track);
    if (slot != m_engine.GetChannelLastInstrument(track)) {
        // Another instrument number without a note plays the channel's current key again with that
        // instrument.
        if (key >= 0) TriggerNote(slot, uint32_t(key), volume, track, time);
        return false;
    }
    Instrument* inst = SongInstrument(int(slot));
    if (!inst || key < 0 || key > kNoteMax) return false;
    const Sample* s = inst->GetSample(inst->GetZoneSample(key, 0, kKeyZoneMaxValue));
    if (!s) return false;
    // The same instrument number starts no new voice: it renews the envelopes, fade and volume of
    // the running one. A tone portamento row asks for the envelopes to run on.
    if (restartEnvelopes) {
        StartEnvelopes(inst->GetEnvelope(kEnvVolume, inst->NextVolumeEnvelope()),
                       inst->GetEnvelope(kEnvPanning, inst->NextPanEnvelope()),
                       inst->GetEnvelope(kEnvCutoff, inst->NextCutoffEnvelope()),
                       inst->GetEnvelope(kEnvResonance, inst->NextResonanceEnvelope()), track, s->GetPanning(),
                       1000.0f, 0.8f);
    }
    ch->m_nFadeOut = inst->m_nFadeOut;
    ch->m_nFade = 65536;
    ch->m_bKeyReleased = 0;
    SetNoteVolume(track, s->GetVolume());
    m_engine.SetChannelSounding(track, true);
    return false;
}

// Starts each enabled envelope and takes its first value at once, so the channel is right before
// the first tick. A missing or disabled one is stopped, so the previous note's envelope cannot run
// on, and a fixed value takes its place.
void SndPlayer::StartEnvelopes(const Envelope* volume, const Envelope* pan, const Envelope* cutoff,
                               const Envelope* resonance, int track, uint8_t basePan, float cutoffValue,
                               float resonanceValue) {
    MixChannel* ch = m_engine.GetTrackChannel(track);
    if (!ch) return;
    if (volume && volume->IsEnabled()) {
        ch->m_volumeEnv.Start(volume);
        SetChannelEnvelopeVolume(ch, ch->m_volumeEnv.Step(false, 0.0f));
    } else {
        ch->m_volumeEnv.Stop();
        SetChannelEnvelopeVolume(ch, kEnvelopeMaxY);
    }
    if (pan && pan->IsEnabled()) {
        ch->m_panEnv[0].Start(pan, basePan);
        int v = ch->m_panEnv[0].Step(false, 0.0f);
        m_engine.SetVoicePan(ch, EnvelopeState::PanFromValue(basePan, v), 0);
    } else {
        ch->m_panEnv[0].Stop();
        m_engine.SetVoicePan(ch, basePan, 0);
    }
    if (cutoff && cutoff->IsEnabled()) {
        ch->m_cutoffEnv.Start(cutoff);
        // Envelope values are scaled to the filter's range: 50 becomes a cutoff of 5000, and
        // below, 32 becomes a resonance of 0.5.
        ch->m_fCutoff = float(ch->m_cutoffEnv.Step(false, 0.0f) * 100);
    } else {
        ch->m_cutoffEnv.Stop();
        ch->m_fCutoff = cutoffValue;
    }
    if (resonance && resonance->IsEnabled()) {
        ch->m_resonanceEnv.Start(resonance);
        ch->m_fResonance = float(ch->m_resonanceEnv.Step(false, 0.0f)) * 0.015625f;
    } else {
        ch->m_resonanceEnv.Stop();
        ch->m_fResonance = resonanceValue;
    }
}

// With an active volume envelope on a sounding channel the key is just marked as released, leaving
// the end to the envelope and fade; otherwise the track is released at once.
void SndPlayer::NoteOff(int track, uint32_t time) {
    MixChannel* ch = m_engine.GetTrackChannel(track);
    if (!ch) return;
    m_engine.ChannelMidiNoteOff(track, time);
    if (ch->m_volumeEnv.active && ch->m_bSounding)
        ch->m_bKeyReleased = 1;
    else
        ReleaseTrack(track);
}

// Unlike NoteOff this leaves a note without a volume envelope alone, so that NewNoteAction can
// decide what becomes of it.
void SndPlayer::ReleaseEnvelope(int track) {
    MixChannel* ch = m_engine.GetTrackChannel(track);
    if (ch && ch->m_volumeEnv.active && ch->m_bSounding) ch->m_bKeyReleased = 1;
}
