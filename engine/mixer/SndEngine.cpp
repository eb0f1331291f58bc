// Mixing channels: construction, reset, pitch, gains and ramps, cut, the
// small channel operations of the player, MIDI sinks and effect slots.
#include "engine/mixer/SndEngine.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/Log.h"
#include "engine/drivers/MidiInDevice.h"
#include "engine/drivers/MidiOutDevice.h"
#include "engine/drivers/OutputDriver.h"
#include "engine/mixer/MixPitch.h"
#include "engine/mixer/ShownRender.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "platform/timer/Timer.h"

namespace {

// Both arguments are references and end up null and 0, so a second call finds nothing left to
// delete.
void DeleteChannels(ChannelSlot*& array, int& count) {
    if (array) {
        for (int i = 0; i < count; ++i) delete array[i];
        delete[] array;
    }
    array = nullptr;
    count = 0;
}

// Slot i of an owning pointer array takes obj; the old object is deleted (and
// obj itself when i is outside the array).
template <typename T, int N>
void PutOwned(T* (&slots)[N], int i, T* obj) {
    if (i < 0 || i >= N) {
        delete obj;
        return;
    }
    // Putting the same object in again must not delete it, as the slot goes on pointing to it.
    if (slots[i] != obj) delete slots[i];
    slots[i] = obj;
}

template <typename T, int N>
T* SlotOf(T* const (&slots)[N], int i) {
    return (i >= 0 && i < N) ? slots[i] : nullptr;
}

ChannelSlot* NewChannels(int n) {
    // At least one entry is allocated, so even an empty set of channels has a valid array; the
    // count of 0 keeps that entry from being used.
    ChannelSlot* a = new ChannelSlot[n > 0 ? n : 1];
    for (int i = 0; i < n; ++i) a[i] = new MixChannel();
    return a;
}

}  // namespace

SndEngine::SndEngine() {
    // No bank, program, volume or balance that TriggerMidiNote compares can equal 0xFFFF, so the
    // first of each is sent.
    for (auto& route : m_midiCache)
        for (auto& ch : route)
            for (uint16_t& v : ch) v = 0xFFFF;
    // One zeroed allocation holds all the render buffers and is carved up below. The sum must
    // cover each group taken from it; the factor 2 stands for the mix buses and the output buses.
    // A new group has to be added in both places.
    constexpr size_t kBuffers = kMaxTrackChannels + kMaxVirtualChannels + kSubGroups + kEffectSlots + 2 * kOutputBuses;
    m_pAudio.reset(static_cast<float*>(std::calloc(kBuffers * kRenderBufferValues, sizeof(float))));
    if (!m_pAudio) throw std::bad_alloc();
    float* p = m_pAudio.get();
    m_pTrackBuffers = p;
    p += kMaxTrackChannels * kRenderBufferValues;
    m_pVirtualBuffers = p;
    p += kMaxVirtualChannels * kRenderBufferValues;
    for (float*& b : m_subGroup) b = p, p += kRenderBufferValues;
    for (float*& b : m_send) b = p, p += kRenderBufferValues;
    for (float*& b : m_mixBus) b = p, p += kRenderBufferValues;
    for (float*& b : m_outBus) b = p, p += kRenderBufferValues;
    for (uint8_t& c : m_busCleared) c = 1;   // the output buses start silent
    m_pShown = std::make_unique<ShownRender>();
}

SndEngine::~SndEngine() { Shutdown(); }

// --- channel arrays ---

void SndEngine::DeleteAllChannels() {
    DeleteChannels(m_pTrackChannels, m_nTrackChannels);
    DeleteChannels(m_pVirtualChannels, m_nVirtualChannels);
    m_nTrackScanEnd = m_nVirtualScanEnd = 0;
    m_nNextVirtual = 0;
}

void SndEngine::CreateTrackChannels(int n) {
    DeleteChannels(m_pTrackChannels, m_nTrackChannels);
    if (n < 0) n = 0;
    m_pTrackChannels = NewChannels(n);
    m_nTrackChannels = n;
    // The scan ends were worked out for the old array and say nothing about the new one.
    m_bRescanChannels = 1;
    for (int i = 0; i < n; ++i) m_pTrackChannels[i]->ClearPlayerState();
}

void SndEngine::CreateVirtualChannels(int n) {
    DeleteChannels(m_pVirtualChannels, m_nVirtualChannels);
    if (n < 0) n = 0;
    m_pVirtualChannels = NewChannels(n);
    m_nVirtualChannels = n;
    m_bRescanChannels = 1;
    m_nNextVirtual = 0;
}


// Brings voices, routing, filter and equaliser back to idle, but leaves the target volume, the
// mute flag, the send settings, the player's envelope state and a held MIDI note as they are.
void SndEngine::ResetChannel(MixChannel* ch) {
    if (!ch) return;
    ch->m_nVoices = 1;
    for (MixVoice& v : ch->m_voices) v.Reset();
    ch->m_fVolume = 128.0f;
    // The volume in force was just set to 128 while the target may differ, so the next update has
    // to carry the target over.
    ch->m_bTargetsCarried = 0;
    ch->m_bSounding = 0;
    ch->m_nNoteOffset = 0;
    ch->m_nLastInstrument = 0xFF;
    ch->m_nInstrument = 0xFF;
    ch->m_bNoteActive = 0;
    ch->m_fOutGainL = ch->m_fOutGainR = 1.0f;
    ch->m_nOutputBus = 0;
    ch->SelectFilter(kFilterNone);
    for (ChannelEqBand& b : ch->m_eq) b.m_bOn = 0;
    std::memset(ch->m_controllerMap, 0xFF, sizeof ch->m_controllerMap);
    ch->m_nNewNoteAction = 0;
}

void SndEngine::ResetTrackChannel(int i) {
    WakeTrackSlot(i);   // its targets wait to be carried
    ResetChannel(GetTrackChannel(i));
}

void SndEngine::ResetVirtualChannel(int i) {
    WakeVirtualSlot(i);
    ResetChannel(GetVirtualChannel(i));
}

void SndEngine::ResetAllChannels() {
    uint32_t now = plat::TimeGetTime();
    for (int i = 0; i < m_nTrackChannels; ++i) {
        // The reset does not end a held MIDI note, so its note-off is sent here.
        ChannelMidiNoteOff(i, now);
        ResetTrackChannel(i);
    }
    for (int i = 0; i < m_nVirtualChannels; ++i) ResetVirtualChannel(i);
}

// --- pitch ---

namespace {
// Keeps periods within 0 to 7680, which are notes 120 to 0. The negated test sends NaN to 0 as
// well.
double ClampPeriod(double p) {
    if (!(p >= 0.0)) return 0.0;
    return p > kMaxLinearPeriod ? kMaxLinearPeriod : p;
}

// Sets a period and derives the note and finetune from it, so the displayed note follows slides.
// Period 3850 leaves 3830 below 7680: note 59 takes 3776, and the remaining 54 doubles to finetune
// 108. The rest is always under 64, so the finetune fits an int8_t.
void SetVoicePeriod(MixVoice& v, double period, uint32_t rate) {
    v.m_fPeriod = ClampPeriod(period);
    v.SetPitchFromPeriod(rate);
    v.m_nNote = NoteFromPeriod(v.m_fPeriod);
    v.m_nFineTune = int8_t(FineTuneFromPeriod(v.m_fPeriod));
}
}  // namespace

void SndEngine::SetChannelPeriod(int i, float period) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return;
    // All layers get the same period, so any pitch difference between them is gone afterwards.
    for (int k = 0; k < ch->m_nVoices && k < kMaxVoices; ++k)
        SetVoicePeriod(ch->m_voices[k], double(period), uint32_t(m_nSampleRate));
}

// The slide is counted from the first voice and its result applied to all layers; going past
// either end of the range stops there.
void SndEngine::AddChannelPeriod(int i, float d) {
    MixChannel* ch = GetTrackChannel(i);
    if (ch) SetChannelPeriod(i, float(ch->m_voices[0].m_fPeriod + double(d)));
}

void SndEngine::SubChannelPeriod(int i, float d) {
    MixChannel* ch = GetTrackChannel(i);
    if (ch) SetChannelPeriod(i, float(ch->m_voices[0].m_fPeriod - double(d)));
}

void SndEngine::SetChannelNote(int i, uint8_t note) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return;
    for (int k = 0; k < ch->m_nVoices && k < kMaxVoices; ++k) {
        MixVoice& v = ch->m_voices[k];
        v.m_nNote = note;
        v.m_fPeriod = ClampPeriod(LinearPeriod(v.m_nNote, v.m_nFineTune));
        // The note is read back from the clamped period, so it never shows a pitch that is not
        // played: note 130 without finetune gives -640, is clamped to 0 and becomes note 120.
        v.m_nNote = NoteFromPeriod(v.m_fPeriod);
        v.SetPitchFromPeriod(uint32_t(m_nSampleRate));
    }
}

// Tells which period a key would have on this channel without changing anything, for instance as
// the goal of a slide. Key 48 with a note offset of 12 and a base finetune of 10 gives 7680 - 3840
// - 5 = 3835.
double SndEngine::GetNotePeriod(int i, uint8_t note, bool amiga) const {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return 0.0;
    int32_t n = int32_t(note) + ch->m_nNoteOffset;
    if (n < 0) n = 0;
    int32_t h = ch->m_voices[0].m_nBaseFineTune / 2;
    if (amiga) return double(AmigaPeriod(n, h));
    return double(7680 - n * 64 - h);
}

double SndEngine::GetChannelPeriod(int i, bool amiga) const {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return 0.0;
    const MixVoice& v = ch->m_voices[0];
    if (amiga) return double(AmigaPeriod(v.m_nNote, v.m_nFineTune));
    return v.m_fPeriod;
}

// --- volume, pan and ramps ---

void SndEngine::SetMixChannelVolume(MixChannel* ch, uint8_t v) {
    if (!ch) return;
    // An idle channel may lie beyond the scan end, where UpdateAllChannels would not reach it. The
    // test must stand before the flag is cleared, since IsIdle is false from then on.
    if (ch->IsIdle()) m_bRescanChannels = 1;   // its slot is not known here
    ch->m_fTargetVolume = float(v);
    ch->m_bTargetsCarried = 0;
    // Arms the ramp only; the gains start to move when the next update works out the steps.
    for (MixVoice& voice : ch->m_voices) voice.m_nRampFrames = kRampFrames;
}

void SndEngine::SetChannelVolume(int i, uint8_t v) { SetMixChannelVolume(GetTrackChannel(i), v); }

void SndEngine::SetVoicePan(MixChannel* ch, uint8_t pan, int voice) {
    if (!ch || voice < 0 || voice >= kMaxVoices) return;
    if (ch->IsIdle()) m_bRescanChannels = 1;
    ch->m_voices[voice].m_fTargetPan = float(pan);
    ch->m_bTargetsCarried = 0;
    // The target belongs to one voice, but the ramps of all voices are armed.
    for (MixVoice& v : ch->m_voices) v.m_nRampFrames = kRampFrames;
}

void SndEngine::SetTrackVoicePan(int i, uint8_t pan, int voice) { SetVoicePan(GetTrackChannel(i), pan, voice); }

int32_t SndEngine::GetChannelVolume(int i) const {
    MixChannel* ch = GetTrackChannel(i);
    return ch ? int32_t(ch->m_fVolume) : 0;
}

namespace {

// The gains of a voice at the channel volume in force, unless it fades out.
inline void SnapVoiceGains(MixVoice& v, int32_t volume) {
    // A voice in its cut fade keeps the gains the fade began from; setting them here would make
    // the fade jump.
    if (v.m_nFadeFrames != 0) return;
    v.m_fGainL = PanGainLeft(v.m_nPan, volume);
    v.m_fGainR = PanGainRight(v.m_nPan, volume);
}

// A voice's ramp towards the gains of the target volume and pan (when a setter
// asked for one); the target pan becomes the pan in force.
inline void RampVoiceGains(MixVoice& v, int32_t targetVolume) {
    const uint32_t pan = uint32_t(int32_t(v.m_fTargetPan)) & 0xFF;
    if (v.m_nRampFrames != 0) {
        // The divisor equals kRampFrames, so 128 steps end on the target. Going from volume 64 to
        // 128 at pan 128, the right gain rises from 0.192 to 0.384 by 0.0015 a frame.
        v.m_fRampL = (PanGainLeft(pan, targetVolume) - v.m_fGainL) / 128.0f;
        v.m_fRampR = (PanGainRight(pan, targetVolume) - v.m_fGainR) / 128.0f;
    }
    v.m_nPan = uint8_t(pan);
}

}  // namespace

void SndEngine::SnapChannelGains(MixChannel* ch, int voices) {
    if (!ch) return;
    const int32_t vol = int32_t(ch->m_fVolume);
    for (int k = 0; k < voices && k < kMaxVoices; ++k) SnapVoiceGains(ch->m_voices[k], vol);
}

// For silent channels: targets become the settings in force without a ramp, as there is nothing to
// hear. Afterwards IsIdle holds and later updates skip the channel.
void SndEngine::CarryChannelTargets(MixChannel* ch) {
    if (ch->m_bTargetsCarried) return;
    for (MixVoice& v : ch->m_voices) v.m_nPan = uint8_t(uint32_t(int32_t(v.m_fTargetPan)) & 0xFF);
    ch->m_fVolume = ch->m_fTargetVolume;
    ch->m_bTargetsCarried = 1;
}

void SndEngine::RampChannelGains(MixChannel* ch, int voices) {
    if (!ch) return;
    const int32_t vol = int32_t(ch->m_fTargetVolume);
    for (int k = 0; k < voices && k < kMaxVoices; ++k) RampVoiceGains(ch->m_voices[k], vol);
    ch->m_fVolume = ch->m_fTargetVolume;
    // With fewer than four voices the pan targets of the others are still pending, so the flag
    // stays 0 and CarryChannelTargets picks them up once the channel is silent.
    ch->m_bTargetsCarried = voices >= kMaxVoices;
}

void SndEngine::UpdateChannel(MixChannel* ch) {
    if (!ch) return;
    // A silent channel's gains, ramps and filter settings are all set again by
    // the update that follows its next start, before anything reads them; only
    // its targets are carried on. Of a sounding channel only the voices in use
    // play: a voice taken into use again starts with the channel's volume at 0,
    // and the update that follows sets its gains and ramp.
    if (ch->IsSilent()) {
        CarryChannelTargets(ch);
        return;
    }
    // SnapChannelGains then RampChannelGains, in one pass: each voice's steps
    // touch that voice only.
    const int voices = ch->m_nVoices;
    // Both volumes are read before the one in force is overwritten. The previous update left its
    // targets as the settings in force, so the snap puts each gain exactly where the last ramp was
    // heading, free of rounding drift, and the new ramp starts there.
    const int32_t volume = int32_t(ch->m_fVolume), target = int32_t(ch->m_fTargetVolume);
    for (int k = 0; k < voices && k < kMaxVoices; ++k) {
        SnapVoiceGains(ch->m_voices[k], volume);
        RampVoiceGains(ch->m_voices[k], target);
    }
    ch->m_fVolume = ch->m_fTargetVolume;
    ch->m_bTargetsCarried = voices >= kMaxVoices;
    // Cutoff and resonance reach the filters only here, so a change made by the setters is heard
    // from the next update on.
    if (ch->m_bFilterOn) {
        ch->m_pFilterR->SetParam1(ch->m_fCutoff);
        ch->m_pFilterR->SetParam2(ch->m_fResonance);
        ch->m_pFilterL->SetParam1(ch->m_fCutoff);
        ch->m_pFilterL->SetParam2(ch->m_fResonance);
    }
}

void SndEngine::UpdateAllChannels() {
    // Most channels are idle: nothing to call for. The scans end after the last
    // channel still not idle.
    int trackEnd = 0, virtualEnd = 0;
    for (int i = 0, n = GetTrackScanEnd(); i < n; ++i) {
        MixChannel* ch = m_pTrackChannels[i];
        if (ch->IsIdle()) continue;
        UpdateChannel(ch);
        // Asked again because the update itself turns a silent channel idle. With only channels 0
        // and 5 still busy the end becomes 6, and later scans stop there.
        if (!ch->IsIdle()) trackEnd = i + 1;
    }
    for (int i = 0, n = GetVirtualScanEnd(); i < n; ++i) {
        MixChannel* ch = m_pVirtualChannels[i];
        if (ch->IsIdle()) continue;
        UpdateChannel(ch);
        if (!ch->IsIdle()) virtualEnd = i + 1;
    }
    m_nTrackScanEnd = trackEnd;
    m_nVirtualScanEnd = virtualEnd;
    // Both ends are exact now. The flag is raised again by setters that touch an idle channel
    // without knowing its slot.
    m_bRescanChannels = 0;
}

// --- cut and the player's channel operations ---

void SndEngine::CutChannel(MixChannel* ch) {
    if (!ch) return;
    // A channel that no longer sounds is left alone, so a second cut does not restart a fade that
    // is still running.
    if (ch->m_bSounding)
        for (int k = 0; k < ch->m_nVoices && k < kMaxVoices; ++k) ch->m_voices[k].StartCutFade();
    // IsSilent trusts this flag and then reads no voice. If it stayed set from before the note,
    // the channel would count as silent and its fade would never be rendered.
    ch->m_bKnownSilent = 0;
    ch->m_bSounding = 0;
    ch->m_nInstrument = 0xFF;
    ch->m_bNoteActive = 0;
}

void SndEngine::CutVirtualChannel(int i) { CutChannel(GetVirtualChannel(i)); }

// Delays all voices by p / 255 of a row, a row being m_nSongTempo ticks. With 6 ticks of 1000
// samples, p = 51 gives 1200 frames. The channel must already sound, so this has to follow the
// note start.
void SndEngine::SetStartDelay(int i, uint8_t p) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch || !ch->m_bSounding) return;
    float frames = float(m_nSongTempo * int32_t(p)) * m_fSamplesPerTick / 255.0f;
    uint32_t delay = 0;
    // Less than one frame is no delay. The limit is the largest float below 2^32, as converting
    // anything beyond the range of uint32_t is undefined.
    if (frames >= 1.0f) delay = frames < 4294967040.0f ? uint32_t(frames) : 0xFFFFFF00u;
    for (MixVoice& v : ch->m_voices) v.m_nStartDelay = delay;
}

void SndEngine::SetSampleOffset(int i, uint32_t values) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return;
    for (int k = 0; k < ch->m_nVoices && k < kMaxVoices; ++k) {
        MixVoice& v = ch->m_voices[k];
        if (!v.m_pStart) continue;
        // The offset arrives in frames although the parameter says values: 1000 on a stereo voice
        // moves 2000 values, which keeps left and right in step.
        int64_t o = int64_t(values) * (v.m_nChannels == 2 ? 2 : 1);
        switch (v.m_nLoopMode) {
        case 0:
            // For a sample without a loop, an offset at or past the end is ignored and the voice
            // plays from where it stands.
            if (o < v.m_pEnd - v.m_pStart) v.m_pPos = v.m_pStart + o;
            break;
        case 1:
            // Past the loop end a forward loop goes on from the loop start.
            v.m_pPos = o < v.m_pLoopEnd - v.m_pStart ? v.m_pStart + o : v.m_pLoopStart;
            break;
        case 2:
            if (o < v.m_pLoopEnd - v.m_pStart) {
                v.m_pPos = v.m_pStart + o;
            } else {
                // Past the loop end a ping-pong loop starts at that end and plays backwards.
                v.m_pPos = v.m_pLoopEnd;
                v.m_bBackwards = 1;
            }
            break;
        default:
            break;
        }
    }
}

// Stops a channel or lets it play on from its present position. Switching off takes effect at
// once, without the fade of CutChannel. Switching on looks at the first voice only and brings its
// position back inside the loop first.
void SndEngine::SetChannelSounding(int i, bool on) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return;
    WakeTrackSlot(i);
    if (!on) {
        ch->m_bSounding = 0;
        return;
    }
    MixVoice& v = ch->m_voices[0];
    const int64_t frame = v.m_nChannels == 2 ? 2 : 1;
    switch (v.m_nLoopMode) {
    case 0:
        // A one-shot that has reached its end stays off, as it has nothing left to play.
        if (v.m_pPos < v.m_pEnd) ch->m_bSounding = 1;
        break;
    case 1:
        if (v.m_pPos >= v.m_pLoopEnd) v.m_pPos = v.m_pLoopStart;
        ch->m_bSounding = 1;
        break;
    case 2:
        if (!v.m_bBackwards && v.m_pPos >= v.m_pLoopEnd) {
            // Turns round on the last whole frame of the loop, which is two values before the end
            // in stereo.
            v.m_pPos = v.m_pLoopEnd - frame;
            v.m_bBackwards = 1;
        } else if (v.m_bBackwards && v.m_pPos <= v.m_pLoopStart) {
            v.m_pPos = v.m_pLoopStart;
            v.m_bBackwards = 0;
        }
        ch->m_bSounding = 1;
        break;
    default:
        break;
    }
}

void SndEngine::SetChannelCutoff(int i, float cutoff) {
    if (MixChannel* ch = GetTrackChannel(i)) ch->m_fCutoff = cutoff;
}

void SndEngine::SetChannelResonance(int i, float resonance) {
    if (MixChannel* ch = GetTrackChannel(i)) ch->m_fResonance = resonance;
}

uint8_t SndEngine::IsMixChannelSounding(const MixChannel* ch) const { return ch ? ch->m_bSounding.Load() : 0; }
uint8_t SndEngine::IsChannelSounding(int i) const { return IsMixChannelSounding(GetTrackChannel(i)); }

void SndEngine::SetChannelMuted(int i, uint8_t muted) {
    if (MixChannel* ch = GetTrackChannel(i)) ch->m_bMuted = muted;
}

uint8_t SndEngine::GetChannelNote(int i) const {
    MixChannel* ch = GetTrackChannel(i);
    return ch ? uint8_t(ch->m_voices[0].m_nNote) : 0;
}

int32_t SndEngine::GetChannelKey(int i) const {
    MixChannel* ch = GetTrackChannel(i);
    return ch ? ch->m_voices[0].m_nNote - ch->m_nNoteOffset : 0;
}

uint8_t SndEngine::GetChannelLastInstrument(int i) const {
    MixChannel* ch = GetTrackChannel(i);
    return ch ? ch->m_nLastInstrument.Load() : 0xFF;
}

uint8_t SndEngine::IsChannelNoteActive(int i) const {
    MixChannel* ch = GetTrackChannel(i);
    return ch ? ch->m_bNoteActive.Load() : 0;
}

// --- MIDI sinks ---

MidiOutDevice* SndEngine::GetMidiSink(int route) const {
    if (route < 0 || route >= kMidiRoutes) return nullptr;
    if (route < 128) return m_pMidiOut[route];
    // Routes from 128 on are synths of the song, so route 130 is synth 2; without a song or that
    // synth there is no sink.
    Synth* synth = m_pSong ? m_pSong->GetSynth(route - 128) : nullptr;
    return synth ? synth->GetMidiSink() : nullptr;
}

void SndEngine::ChannelMidiNoteOff(int i, uint32_t time) {
    MixChannel* ch = GetTrackChannel(i);
    if (!ch) return;
    MidiOutDevice* sink = GetMidiSink(ch->m_nRoute);
    // If the route has no device, no note-off can be sent and both flags keep their state.
    if (!sink) return;
    if (ch->m_bMidiNoteOn) sink->NoteOff(ch->m_nMidiNote & 0x7F, ch->m_nMidiChannel & 0x0F, time);
    ch->m_bMidiNoteOn = 0;
    ch->m_bNoteActive = 0;
}

// The caller must pass a valid channel and a k below 16, the size of the controller map; neither
// is checked. The result tells whether a device was there to send to.
bool SndEngine::SendChannelController(MixChannel* ch, uint8_t k, int32_t value, int32_t time) {
    MidiOutDevice* sink = GetMidiSink(ch->m_nRoute);
    if (!sink) return false;
    sink->Controller(ch->m_nMidiChannel & 0x0F, ch->m_controllerMap[k] & 0x7F, uint8_t(value & 0x7F),
                     uint32_t(time));
    return true;
}

void SndEngine::SetMidiOutPort(int p, MidiOutDevice* dev) { PutOwned(m_pMidiOut, p, dev); }

MidiOutDevice* SndEngine::GetMidiOutPort(int p) const { return SlotOf(m_pMidiOut, p); }

const char* SndEngine::GetMidiOutName(int p) const {
    MidiOutDevice* d = GetMidiOutPort(p);
    return d ? d->GetName() : nullptr;
}

uint32_t SndEngine::GetMidiOutDelay(int p) const {
    MidiOutDevice* d = GetMidiOutPort(p);
    return d ? d->GetDelay() : 0;
}

void SndEngine::SetMidiOutDelay(int p, uint32_t ms) {
    if (MidiOutDevice* d = GetMidiOutPort(p)) d->SetDelay(ms);
}

uint32_t SndEngine::GetMidiOutLastSend(int p) const {
    MidiOutDevice* d = GetMidiOutPort(p);
    return d ? d->GetLastSendTime() : 0;
}

uint16_t SndEngine::GetMidiCache(int route, int channel, int entry) const {
    // Indices outside the cache read like an entry that was never sent.
    if (route < 0 || route >= kMidiRoutes || channel < 0 || channel >= kMidiChannels || entry < 0 || entry > 3)
        return 0xFFFF;
    return m_midiCache[route][channel][entry];
}

// --- effect slots ---

void SndEngine::SetEffect(int slot, MultiFx* fx) {
    // The engine owns fx from the call on, so a slot number out of range still has to dispose of
    // it.
    if (slot < 0 || slot >= kEffectSlots) {
        if (fx) {
            fx->Unload();
            delete fx;
        }
        return;
    }
    // Init runs before the slot is touched, so when a new effect fails, the one already in the
    // slot stays in place.
    if (fx && fx->Init(0, 0, 0, m_nSampleRate) != 0) {
        delete fx;
        return;
    }
    MultiFx* old = m_pEffectSlots[slot];
    // Putting the current effect in again must stop here, or it would be unloaded and deleted
    // below while still in the slot.
    if (old == fx) return;
    // A replacement takes over whether the slot was switched on.
    if (fx && old) fx->SetEnabled(old->m_bEnabled != 0);
    m_pEffectSlots[slot] = fx;
    if (old) {
        old->Unload();
        delete old;
    }
}

MultiFx* SndEngine::GetEffect(int slot) const {
    return (slot >= 0 && slot < kEffectSlots) ? m_pEffectSlots[slot] : nullptr;
}

// Nonzero counts as failure, as in SetEffect, so a missing effect reports 1.
int32_t SndEngine::InitEffect(MultiFx* fx) { return fx ? fx->Init(0, 0, 0, m_nSampleRate) : 1; }

void SndEngine::NotifyEffectsTiming(int32_t bpm, int32_t tempo) {
    (void)bpm;
    // SetStartDelay and GetHostPosition work with this value as the number of ticks in a row.
    m_nSongTempo = tempo;
    for (MultiFx* fx : m_pEffectSlots)
        if (fx) fx->TimingChanged();
}

// --- services of the output driver and the MIDI-in devices ---

AudioTimer* SndEngine::GetTimer() const { return m_pDriver ? m_pDriver->GetTimer() : nullptr; }

bool SndEngine::GetHostPosition(int32_t* tick, float* fraction, int32_t* row) const {
    // The host counts quarter notes, each worth 24 ticks: position 2.5 is tick 60, which at 6
    // ticks a row is row 10.
    double pos = m_pDriver ? m_pDriver->GetHostPpqPos() * 24.0 : 0.0;
    // NaN and positions that do not fit an int32_t count as 0, because converting them would be
    // undefined.
    if (!(pos >= -2147483648.0 && pos < 2147483648.0)) pos = 0.0;
    int32_t t = int32_t(pos);
    if (tick) *tick = t;
    if (fraction) *fraction = float(pos - double(t));
    if (row) *row = m_nSongTempo != 0 ? t / m_nSongTempo : 0;
    return m_pDriver ? m_pDriver->HasNewTimeInfo() : false;
}

bool SndEngine::IsHostSynced() const { return m_pDriver && m_pDriver->IsHostSynced(); }

const char* SndEngine::GetDriverName() const { return m_pDriver ? m_pDriver->GetName() : ""; }

const char* SndEngine::GetOutputLostReason() const { return m_pDriver ? m_pDriver->GetLostReason() : nullptr; }

void SndEngine::LogSoundDevices() const {
    LogPrintf("\tSound devices:");
    if (!m_pDriver) return;
    int n = m_pDriver->GetDeviceCount();
    for (int i = 0; i < n; ++i) LogPrintf("%s", m_pDriver->GetDeviceName(i));
}

void SndEngine::SetLatencyMs(uint32_t ms) {
    if (!m_pDriver) return;
    // A frame takes 4 bytes. The extra 20 make up for the truncation here and in GetLatencyMs: 1
    // ms at 44100 is 176.4 bytes and would read back as 0 ms, while 196 bytes read back as 1.
    double bytes = double(ms) * double(m_nSampleRate) * 4.0 * 0.001 + 20.0;
    m_pDriver->SetLatency(bytes > 0.0 && bytes < 4294967295.0 ? uint32_t(bytes) : 0);
}

uint32_t SndEngine::GetLatencyMs() const {
    if (!m_pDriver || m_nSampleRate <= 0) return 0;
    // The product is formed in 64 bits, as a latency of more than about 4.29 million bytes times
    // 1000 would overflow 32.
    return uint32_t(uint64_t(m_pDriver->GetLatency()) * 1000u / (uint64_t(m_nSampleRate) * 4u));
}

float SndEngine::GetVolume() const { return m_pDriver ? m_pDriver->GetVolume() : 0.0f; }

void SndEngine::SetVolume(float volume) {
    if (m_pDriver) m_pDriver->SetVolume(volume);
}

void SndEngine::SetMidiInDevice(int i, MidiInDevice* dev) {
    // The slot is emptied before PutOwned sees it, since that deletes what it replaces. The flag
    // falls too, so a device put into slot 0 from now on belongs to the engine.
    if (i == 0 && m_bMidiIn0FromDriver) {
        m_pMidiIn[0] = nullptr;   // the driver's own device: not ours to delete
        m_bMidiIn0FromDriver = 0;
    }
    PutOwned(m_pMidiIn, i, dev);
}

MidiInDevice* SndEngine::GetMidiInDevice(int i) const { return SlotOf(m_pMidiIn, i); }

const char* SndEngine::GetMidiInName(int i) const {
    MidiInDevice* d = GetMidiInDevice(i);
    return d ? d->GetName() : nullptr;
}

uint32_t SndEngine::GetMidiInLastEvent(int i) const {
    MidiInDevice* d = GetMidiInDevice(i);
    return d ? d->GetLastEventTime() : 0;
}
