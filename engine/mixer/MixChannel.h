#pragma once
// A mixing channel with up to four voices (the sample layers of one note),
// its gains, routing, filters, equaliser bands, MIDI state and the player's
// per-note envelope and fade state.
#include <cstdint>

#include "engine/core/Relaxed.h"
#include "engine/mixer/ChannelFilter.h"
#include "engine/model/Envelope.h"
#include "engine/model/Sample.h"

constexpr int kMaxVoices = 4;
constexpr int kNumSends = 8;
constexpr int kNumEqBands = 3;
constexpr uint32_t kCutFadeFrames = 256;
constexpr uint8_t kRampFrames = 128;

// One playing sample. Positions point into a sample's values (guard values
// around them, see SampleData); stereo values are interleaved and every
// position and loop point counts values, not frames. The voice holds a
// reference to the block its values lie in, so a sample, instrument or song
// that goes away while it plays leaves the values alive until the voice lets go.
struct MixVoice {
    // Takes over one reference of block (null: the caller keeps the values alive)
    // and lets go of the block held before.
    void HoldBlock(SampleBlock* block) { m_block.Adopt(block); }
    SampleBlock* GetBlock() const { return m_block.Get(); }

    const float* m_pStart = nullptr;
    const float* m_pPos = nullptr;
    const float* m_pEnd = nullptr;
    const float* m_pLoopStart = nullptr;
    const float* m_pLoopEnd = nullptr;
    uint32_t m_nStep = 0x10000;     // 14.18 fixed point
    uint32_t m_nFrac = 0;           // 18-bit fraction of the position
    uint32_t m_nFrequency = 0;
    double m_fPeriod = 0.0;
    uint8_t m_nPan = 128;
    Relaxed<int32_t> m_nNote = 0;   // the editors show it (the track's key)
    int8_t m_nBaseFineTune = 0;
    int8_t m_nFineTune = 0;
    uint8_t m_nLoopMode = 0;        // 0 none, 1 forward, 2 ping-pong
    uint8_t m_nChannels = 1;
    uint8_t m_bBackwards = 0;
    float m_fGainL = 128.0f;
    float m_fGainR = 128.0f;
    uint32_t m_nFadeFrames = 0;
    float m_fTargetPan = 128.0f;
    float m_fRampL = 0.0f;
    float m_fRampR = 0.0f;
    float m_fFadeL = 0.0f;
    float m_fFadeR = 0.0f;
    uint8_t m_nRampFrames = 0;
    uint32_t m_nStartDelay = 0;

    // Back to the idle state of a fresh voice (pan target and channel count kept);
    // the block is let go.
    void Reset();
    // Period, frequency and step from the note and finetune in force.
    void SetPitchFromNote(uint32_t rate);
    // Frequency and step from m_fPeriod.
    void SetPitchFromPeriod(uint32_t rate);
    // Starts the 256-frame cut fade from the gains in force.
    void StartCutFade();

private:
    SampleBlockRef m_block;
};

// One of a channel's equaliser bands: a left and a right peaking filter.
struct ChannelEqBand {
    PeakingEq m_left;
    PeakingEq m_right;
    uint8_t m_bOn = 0;
};

class MixChannel {
public:
    MixChannel();
    ~MixChannel();
    MixChannel(const MixChannel&) = delete;
    MixChannel& operator=(const MixChannel&) = delete;

    // Current filters become the objects of that kind (unknown kinds: none).
    void SelectFilter(uint32_t kind);
    // Silent with its targets carried: neither the render nor an update has
    // anything to do with it.
    bool IsIdle() { return m_bTargetsCarried && IsSilent(); }
    // The render runs an EQ band or a filter (of a kind other than none) on the channel.
    bool HasFilterStage() const {
        for (const ChannelEqBand& band : m_eq)
            if (band.m_bOn) return true;
        return m_bFilterOn && m_nFilterKind != kFilterNone;
    }
    // Player state back to its values at creation.
    void ClearPlayerState();
    // No voice sounds or fades out: a render of the channel adds nothing.
    bool IsSilent() {
        if (m_bSounding) {
            m_bKnownSilent = 0;
            return false;
        }
        if (m_bKnownSilent) return true;
        for (const MixVoice& v : m_voices)
            if (v.m_nFadeFrames) return false;
        m_bKnownSilent = 1;
        return true;
    }

    // The flags and notes that the displays and scripts read while the render
    // changes them are Relaxed; the rest belongs to the render thread.
    MixVoice m_voices[kMaxVoices];
    Relaxed<uint8_t> m_bSounding = 0;
    // Set when IsSilent last found no voice sounding or fading. A voice of a
    // channel that does not sound only starts fading through CutChannel, which
    // clears it, so while it holds IsSilent reads no voice (render thread).
    uint8_t m_bKnownSilent = 0;
    // Set when an update carried the volume and pan targets of a silent channel
    // into the settings in force; every writer of those targets or settings
    // clears it (the setters, note start, reset), so while it holds with the
    // channel silent an update has nothing to do.
    uint8_t m_bTargetsCarried = 0;
    int32_t m_nVoices = 1;
    uint32_t m_nSendMask = 0;
    uint8_t m_nSubGroupMask = 0;
    Relaxed<uint8_t> m_bMuted = 0;
    Relaxed<uint8_t> m_bInstrumentMuted = 0;
    float m_fVolume = 128.0f;
    Relaxed<uint8_t> m_bMidiNoteOn = 0;
    uint8_t m_nMidiNote = 0;
    uint8_t m_nMidiChannel = 0;
    uint8_t m_nMidiVelocity = 0;
    Relaxed<uint8_t> m_nRoute = 0;  // 0..127 MIDI-out port, 128..255 song synth
    uint8_t m_controllerMap[16];
    Relaxed<int8_t> m_nNoteOffset = 0;
    Relaxed<uint8_t> m_nLastInstrument = 0;
    Relaxed<uint8_t> m_nInstrument = 0;
    Relaxed<uint8_t> m_bNoteActive = 0;
    Relaxed<float> m_fOutGainL = 1.0f;   // also set by the mixer's strips
    Relaxed<float> m_fOutGainR = 1.0f;
    uint8_t m_nOutputBus = 0;       // instrument output bus + 1; 0 = none
    float m_sendLevel[kNumSends];
    ChannelFilter* m_pFilterL = nullptr;
    ChannelFilter* m_pFilterR = nullptr;
    ChannelFilter* m_filtersL[kFilterKindCount];
    ChannelFilter* m_filtersR[kFilterKindCount];
    uint32_t m_nFilterKind = kFilterNone;   // the kind of m_pFilterL and m_pFilterR
    uint8_t m_bFilterOn = 0;
    float m_fCutoff = 0.0f;
    float m_fResonance = 0.95f;
    ChannelEqBand m_eq[kNumEqBands];
    float m_fTargetVolume = 128.0f;
    int32_t m_nNewNoteAction = 0;

    // Player state of the note (envelopes, key release and fade-out).
    EnvelopeState m_volumeEnv;
    EnvelopeState m_panEnv[kMaxVoices];
    EnvelopeState m_cutoffEnv;
    EnvelopeState m_resonanceEnv;
    int32_t m_nFade = 65536;        // signed: a fade-out that overshoots stays silent
    uint16_t m_nFadeOut = 0;
    uint8_t m_bKeyReleased = 0;
    int32_t m_nNoteVolume = 128;
    int32_t m_nEnvelopeVolume = 64;

    // Switches off all seven envelope states.
    void StopEnvelopes();
};
