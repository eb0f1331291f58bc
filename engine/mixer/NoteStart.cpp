// Note start on a track channel: the first voice and further sample layers,
// MIDI-routed notes, and the new-note actions that hand an old note to a
// virtual channel.
#include <cstring>
#include <utility>

#include "engine/drivers/MidiOutDevice.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"

// Points a voice at a sample's values and clears what the previous note left in it. Gains and pan
// are not touched, and the pitch is still the old one: the caller must follow with
// SetPitchFromNote, which works from the note and finetune stored here.
void SndEngine::FillVoice(MixVoice& v, const float* start, const float* end, const float* loopEnd,
                          const float* loopStart, uint8_t loopMode, uint8_t channels, int32_t note, int8_t fineTune,
                          SampleBlock* block) {
    v.HoldBlock(block);
    v.m_nBaseFineTune = fineTune;
    v.m_nFineTune = fineTune;
    v.m_pStart = v.m_pPos = start;
    v.m_pEnd = end;
    v.m_pLoopStart = loopStart;
    v.m_pLoopEnd = loopEnd;
    v.m_nNote = note;
    v.m_nLoopMode = loopMode;
    // A loop of zero length has nothing to repeat, so the voice becomes a one-shot that stops at
    // the loop point, not at the end of the sample.
    if (loopMode != 0 && loopStart == loopEnd) {
        v.m_nLoopMode = 0;
        v.m_pEnd = loopEnd;
    }
    v.m_nStartDelay = 0;
    v.m_nFadeFrames = 0;
    // A nonzero count is what makes the next RampVoiceGains work out ramp steps for this voice.
    v.m_nRampFrames = kRampFrames;
    v.m_bBackwards = 0;
    v.m_nChannels = channels == 2 ? 2 : 1;
    v.m_nFrac = 0;
}

// Starts a note on the first voice of a track channel; further layers follow through StartVoice,
// which counts on m_nVoices being 1 here. The reference on block is handed in by the caller, so it
// has to be released on the path that starts nothing.
void SndEngine::StartNote(int i, const float* start, const float* end, const float* loopEnd, const float* loopStart,
                          uint8_t volume, uint8_t loopMode, uint8_t channels, uint8_t instrument, uint32_t sendMask,
                          uint8_t key, float outGainL, float outGainR, uint8_t outputBus, const float* sendLevels,
                          uint8_t filterOn, float cutoff, float resonance, uint32_t filterKind, uint32_t note,
                          int8_t fineTune, int32_t newNoteAction, uint8_t subGroupMask, const Instrument* instr,
                          SampleBlock* block) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) {
        if (block) block->Release();
        return;
    }
    WakeTrackSlot(i);

    ch->m_bSounding = 1;
    ch->m_bInstrumentMuted = 0;
    ch->m_nVoices = 1;
    // The volume in force starts at 0 with the real volume as target, so the next update ramps the
    // note in without a click. At volume 128 and pan 128 the right gain climbs from 0 to 0.384 in
    // 128 steps of 0.003.
    ch->m_fVolume = 0.0f;
    ch->m_fTargetVolume = float(volume);
    ch->m_bTargetsCarried = 0;
    ch->m_nSendMask = sendMask;
    ch->m_nSubGroupMask = subGroupMask;
    ch->m_fOutGainL = outGainL;
    ch->m_fOutGainR = outGainR;
    ch->m_nOutputBus = outputBus;
    // Keeps how far the sounding note lies from the key that was played, so GetChannelKey can undo
    // it: key 60 sounding as note 72 stores 12, and 72 - 12 gives 60 again.
    ch->m_nNoteOffset = int8_t(int32_t(note) - int32_t(key));
    ch->m_nLastInstrument = instrument;
    ch->m_nInstrument = instrument;
    ch->m_bNoteActive = 1;

    ch->m_bFilterOn = filterOn;
    ch->m_fCutoff = cutoff;
    ch->m_fResonance = resonance;
    // The selection has to come before the two Reset calls, as it decides which objects m_pFilterL
    // and m_pFilterR point to. Cutoff and resonance are only stored above; UpdateChannel passes
    // them to the filters.
    ch->SelectFilter(filterKind);
    ch->m_pFilterL->Reset();
    ch->m_pFilterR->Reset();

    for (int b = 0; b < kNumEqBands; ++b) {
        ChannelEqBand& band = ch->m_eq[b];
        if (!instr) {
            band.m_bOn = 0;
            continue;
        }
        const EqBand& src = instr->m_aEq[b];
        band.m_bOn = src.on;
        // The coefficients follow from the three settings alone, and those of a
        // band that is off are never read (only a note start turns it on): one
        // Update a side, for bands that are on.
        for (PeakingEq* eq : {&band.m_left, &band.m_right}) {
            eq->m_fGain = src.gain * 25.0f;
            eq->m_fFrequency = src.frequency;
            eq->m_fRate = float(m_nSampleRate);
            if (band.m_bOn) eq->Update();
        }
    }

    for (int s = 0; s < kNumSends; ++s) ch->m_sendLevel[s] = sendLevels ? sendLevels[s] : 0.0f;
    ch->m_nNewNoteAction = newNoteAction;
    std::memset(ch->m_controllerMap, 0xFF, sizeof ch->m_controllerMap);

    MixVoice& v = ch->m_voices[0];
    v.m_nPan = uint8_t(uint32_t(int32_t(v.m_fTargetPan)) & 0xFF);
    FillVoice(v, start, end, loopEnd, loopStart, loopMode, channels, int32_t(note), fineTune, block);
    v.SetPitchFromNote(uint32_t(m_nSampleRate));
    // Layers of the previous note that this one does not restart stop reading their values.
    for (int k = 1; k < kMaxVoices; ++k) ch->m_voices[k].HoldBlock(nullptr);
}

// Adds a layer to the note that StartNote began on this channel. When there is no such channel or
// all four voices are in use, the layer is dropped and its block reference released.
void SndEngine::StartVoice(int i, const float* start, const float* end, const float* loopEnd, const float* loopStart,
                           uint8_t loopMode, uint8_t channels, int32_t note, int8_t fineTune, SampleBlock* block) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch || ch->m_nVoices >= kMaxVoices) {
        if (block) block->Release();
        return;
    }
    // The old count is the index of the next free voice, so layers land in voices 1 to 3.
    MixVoice& v = ch->m_voices[ch->m_nVoices++];
    FillVoice(v, start, end, loopEnd, loopStart, loopMode, channels, note, fineTune, block);
    v.SetPitchFromNote(uint32_t(m_nSampleRate));
}

// Plays a note on a MIDI route: ends the note this track still holds, sends only those channel
// settings that differ from the cache, then sends the note-on. Without a device for the route
// nothing changes, and the held note stays held.
void SndEngine::TriggerMidiNote(int i, uint8_t route, uint8_t note, uint8_t midiChannel, uint8_t velocity,
                                uint32_t program, uint8_t instrument, uint32_t time, const uint8_t* controllerMap,
                                uint32_t volume, uint32_t balance, uint32_t bank) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return;
    MidiOutDevice* sink = GetMidiSink(route);
    if (!sink) return;

    if (ch->m_bMidiNoteOn) {
        // The held note may have gone out on another route than the new one, so its note-off looks
        // up the device by the stored route, before that is overwritten below.
        if (MidiOutDevice* held = GetMidiSink(ch->m_nRoute))
            held->NoteOff(ch->m_nMidiNote & 0x7F, ch->m_nMidiChannel & 0x0F, time);
    }

    const uint8_t c = midiChannel & 0x0F;
    ch->m_bMidiNoteOn = 1;
    ch->m_nMidiChannel = c;
    ch->m_nMidiNote = note & 0x7F;
    ch->m_nMidiVelocity = velocity & 0x7F;
    ch->m_nRoute = route;
    ch->m_nNoteOffset = 0;
    ch->m_nLastInstrument = instrument;
    ch->m_nInstrument = instrument;

    // The cache belongs to a route and MIDI channel, not to a track: tracks that share both also
    // share what was last sent.
    uint16_t* cache = m_midiCache[route][c];
    uint16_t bank16 = uint16_t(bank & 0xFFFF);
    // A bank of 0xFFFF means leave the bank alone. Others go out as two controllers: 0x0102 sends
    // 2 on controller 32 and 1 on controller 0.
    if (bank16 < 0xFFFF && bank16 != cache[kMidiCacheBank]) {
        sink->Controller(c, 32, uint8_t(bank16 & 0x7F), time);
        sink->Controller(c, 0, uint8_t((bank16 >> 8) & 0x7F), time);
        cache[kMidiCacheBank] = bank16;
    }
    // Only the low byte counts, so a program can never equal the initial 0xFFFF of the cache and
    // the first one is sent.
    uint16_t prog = uint16_t(program & 0xFF);
    if (prog != cache[kMidiCacheProgram]) {
        sink->ProgramChange(c, uint8_t(prog & 0x7F), time);
        cache[kMidiCacheProgram] = prog;
    }
    if (volume < 0xFFFF && uint16_t(volume) != cache[kMidiCacheVolume]) {
        sink->Controller(c, 7, uint8_t(volume & 0x7F), time);
        cache[kMidiCacheVolume] = uint16_t(volume);
    }
    if (balance < 0xFFFF && uint16_t(balance) != cache[kMidiCacheBalance]) {
        sink->Controller(c, 8, uint8_t(balance & 0x7F), time);
        cache[kMidiCacheBalance] = uint16_t(balance);
    }

    sink->NoteOn(note & 0x7F, c, velocity & 0x7F, time);
    if (controllerMap)
        std::memcpy(ch->m_controllerMap, controllerMap, sizeof ch->m_controllerMap);
    else
        std::memset(ch->m_controllerMap, 0xFF, sizeof ch->m_controllerMap);
}

namespace {
// The held MIDI note belongs to the track, not to the sample note that moves
// away: keep it on the track slot so its note-off still finds it.
void KeepMidiNoteOnTrack(MixChannel* from, MixChannel* to) {
    to->m_bMidiNoteOn = from->m_bMidiNoteOn;
    to->m_nMidiNote = from->m_nMidiNote;
    to->m_nMidiChannel = from->m_nMidiChannel;
    to->m_nMidiVelocity = from->m_nMidiVelocity;
    to->m_nRoute = from->m_nRoute;
    std::memcpy(to->m_controllerMap, from->m_controllerMap, sizeof to->m_controllerMap);
    // Only one channel may own the held note, or its note-off would be sent twice.
    from->m_bMidiNoteOn = 0;
}
}  // namespace

// Clears the track for a new note while the old one goes on elsewhere. Action 1 hands it to the
// rotating virtual channels; other values swap it into the virtual slot of the same index and cut
// it there, so it fades out beside the new note.
void SndEngine::NewNoteAction(int i) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return;
    if (!ch->m_bSounding && ch->m_voices[0].m_nFadeFrames == 0) return;
    if (ch->m_nNewNoteAction == 1) {
        MoveToVirtualChannel(i);
        return;
    }
    // Without a virtual slot of this index there is nowhere to move the note, so it is cut in
    // place.
    if (i >= m_nVirtualChannels) {
        CutChannel(ch);
        return;
    }
    std::swap(m_pTrackChannels[i], m_pVirtualChannels[i]);
    WakeTrackSlot(i);
    WakeVirtualSlot(i);
    CutVirtualChannel(i);
    // The track slot now holds whatever channel the virtual slot had, so it is reset. The MIDI
    // note is moved over only afterwards, because the reset fills the controller map with 0xFF.
    ResetTrackChannel(i);
    KeepMidiNoteOnTrack(m_pVirtualChannels[i], m_pTrackChannels[i]);
}

void SndEngine::MoveToVirtualChannel(int i) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return;
    if (m_nVirtualChannels <= 0) {
        CutChannel(ch);
        return;
    }
    int v = m_nNextVirtual;
    // The next slot may lie outside the array if that has been created anew with fewer channels.
    if (v < 0 || v >= m_nVirtualChannels) v = 0;
    std::swap(m_pTrackChannels[i], m_pVirtualChannels[v]);
    WakeTrackSlot(i);
    WakeVirtualSlot(v);

    MixChannel* old = m_pVirtualChannels[v];
    // A sounding note with an active volume envelope is released, not cut. Its fade-out is raised
    // to at least 200, so a note set to 0 fades too, while one set to 500 keeps its own rate.
    if (old->m_volumeEnv.active && old->m_bSounding) {
        old->m_bKeyReleased = 1;
        if (old->m_nFadeOut < 200) old->m_nFadeOut = 200;
    } else {
        old->StopEnvelopes();
        CutVirtualChannel(v);
    }
    ResetTrackChannel(i);
    KeepMidiNoteOnTrack(old, m_pTrackChannels[i]);
    // Slots are taken in turn, so the note that gets overwritten is the one moved longest ago by
    // this method.
    m_nNextVirtual = v + 1 >= m_nVirtualChannels ? 0 : v + 1;
}
