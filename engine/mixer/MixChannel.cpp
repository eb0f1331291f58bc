/*
 * Sets up voices and channels for the mixer. A channel builds one filter object per kind and side
 * up front, so changing kind only repoints two pointers and allocates nothing. Voice pitch runs
 * from note to period to frequency to step.
 */
#include "engine/mixer/MixChannel.h"

#include <cstring>

#include "engine/mixer/MixPitch.h"

void MixVoice::Reset() {
    HoldBlock(nullptr);
    m_pStart = m_pPos = m_pEnd = m_pLoopStart = m_pLoopEnd = nullptr;
    m_nStep = 0x10000;
    m_nFrac = 0;
    m_nLoopMode = 0;
    m_fGainL = m_fGainR = 128.0f;
    m_bBackwards = 0;
    m_nFadeFrames = 0;
    m_nRampFrames = 0;
    m_nPan = 128;
    m_nStartDelay = 0;
}

void MixVoice::SetPitchFromPeriod(uint32_t rate) {
    m_nFrequency = PeriodToFrequency(m_fPeriod);
    m_nStep = FrequencyToStep(m_nFrequency, rate);
}

// Overwrites m_fPeriod, so any earlier change to the period is lost.
void MixVoice::SetPitchFromNote(uint32_t rate) {
    m_fPeriod = LinearPeriod(m_nNote, m_nFineTune);
    SetPitchFromPeriod(rate);
}

void MixVoice::StartCutFade() {
    m_nFadeFrames = kCutFadeFrames;
    m_nRampFrames = 0;
    // Minus 1/256 of the gain: 128 gives -0.5, and 256 such steps cancel it.
    m_fFadeL = m_fGainL * -0.00390625f;
    m_fFadeR = m_fGainR * -0.00390625f;
}

MixChannel::MixChannel() {
    std::memset(m_controllerMap, 0xFF, sizeof m_controllerMap);
    for (float& s : m_sendLevel) s = 0.0f;
    for (uint32_t k = 0; k < kFilterKindCount; ++k) {
        m_filtersL[k] = CreateChannelFilter(k);
        m_filtersR[k] = CreateChannelFilter(k);
    }
    m_pFilterL = m_filtersL[0];
    m_pFilterR = m_filtersR[0];
    ClearPlayerState();
}

// m_pFilterL and m_pFilterR only alias array entries, so they are not deleted.
MixChannel::~MixChannel() {
    for (uint32_t k = 0; k < kFilterKindCount; ++k) {
        delete m_filtersL[k];
        delete m_filtersR[k];
    }
}

// Nothing is reset here; each object keeps its own parameters and history.
void MixChannel::SelectFilter(uint32_t kind) {
    if (kind >= kFilterKindCount) kind = kFilterNone;
    m_nFilterKind = kind;
    m_pFilterL = m_filtersL[kind];
    m_pFilterR = m_filtersR[kind];
}

void MixChannel::StopEnvelopes() {
    m_volumeEnv.Stop();
    for (EnvelopeState& e : m_panEnv) e.Stop();
    m_cutoffEnv.Stop();
    m_resonanceEnv.Stop();
}

// Leaves the filter choice, send levels and controller map alone.
void MixChannel::ClearPlayerState() {
    StopEnvelopes();
    m_nFade = 65536;
    m_nFadeOut = 0;
    m_bKeyReleased = 0;
    m_nNoteVolume = 128;
    m_nEnvelopeVolume = 64;
}
