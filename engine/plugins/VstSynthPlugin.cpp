/*
 * Turns note calls into MIDI events that a hosted VST instrument receives at the start of its next
 * render. NoteOn and NoteOff only append to a list under a lock; Render takes the whole list,
 * hands it to the plug-in and then collects the sound into the caller's buffer. CreateSynthPlugin
 * runs Load before Init, since Init talks to the plug-in that Load brought in.
 */
#include "engine/plugins/VstSynthPlugin.h"

#include "engine/core/Log.h"
#include "engine/plugins/PluginPath.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Without an owner the note is ignored. The unnamed arguments play no part, and detune is passed
// as 0.
void SynthMidiSink::NoteOn(uint8_t note, uint8_t, uint8_t velocity, uint32_t) {
    if (m_owner) m_owner->NoteOn(note, velocity, 0);
}

void SynthMidiSink::NoteOff(uint8_t note, uint8_t, uint32_t) {
    if (m_owner) m_owner->NoteOff(note);
}

Synth::Synth() {
    // Each send starts switched off at level 1.0 and aimed at the target with its own index, so
    // send 2 points at target 2.
    for (int i = 0; i < kInstrumentSends; ++i) {
        m_aSends[i].on = 0;
        m_aSends[i].level = 1.0f;
        m_aSends[i].target = uint8_t(i);
    }
}

Synth* CreateSynthPlugin(const char* path, int32_t sampleRate) { return CreateSynthPlugin(path, sampleRate, nullptr); }

// Returns null on failure, with the reason in error if one was supplied. On success the synth is
// already opened and active, and the caller must delete it.
Synth* CreateSynthPlugin(const char* path, int32_t sampleRate, std::string* error) {
    if (!path) {
        if (error) *error = "no file name";
        return nullptr;
    }
    auto* s = new VstSynthPlugin;
    if (!s->Load(path)) {
        if (error) *error = s->LoadError();
        delete s;
        return nullptr;
    }
    s->Init(0, 0, 0, sampleRate);
    return s;
}

VstSynthPlugin::VstSynthPlugin() {
    // Both event lists are reserved because they trade places on every send. Up to 512 waiting
    // events then need no allocation; the block has room for 513 pointers, the last being the
    // closing null.
    m_pending.reserve(kMaxPendingEvents);
    m_sending.reserve(kMaxPendingEvents);
    m_eventPtrs.reserve(kMaxPendingEvents);
    m_eventsBlock.assign(offsetof(vst::VstEvents, events) + sizeof(vst::VstEvent*) * (kMaxPendingEvents + 1), 0);
}

VstSynthPlugin::~VstSynthPlugin() { m_vst.Close(); }

bool VstSynthPlugin::Load(const char* path) {
    if (!path) return false;
    LogPrintf("* Loading DLL (%s) VST...\n", path);
    if (!m_vst.Load(path, m_error)) {
        LogPrintf("* ERROR(%s): Fallo cargando la DLL\n", path);
        return false;
    }
    if (m_vst.Dispatch(vst::effGetPlugCategory) != vst::kPlugCategSynth) {
        LogPrintf("* ERROR(%s): DLL isnt a Instrument\n", path);
        m_error = "the plug-in is not an instrument";
        m_vst.Close();
        return false;
    }
    SetName(PluginDisplayName(path).c_str());
    // Only the stored path is cut to 255 characters; the library was loaded from the full one.
    m_path = std::string(path).substr(0, 255);
    return true;
}

int32_t VstSynthPlugin::Init(int32_t, int32_t, int32_t, int32_t sampleRate) {
    m_vst.SetSampleRate(sampleRate);
    m_vst.Dispatch(vst::effOpen);
    m_vst.PrepareChannels();
    // Rate and block size are sent three times, with a switch-off after the first two, so the
    // final settings arrive while the plug-in is off and before SetActive(true) below.
    for (int i = 0; i < 3; ++i) {
        m_vst.Dispatch(vst::effSetSampleRate, 0, 0, nullptr, float(sampleRate));
        m_vst.Dispatch(vst::effSetBlockSize, 0, kBlockSize);
        if (i < 2) SetActive(false);
    }
    // Controller 123 is All Notes Off. It is queued, not sent, so the plug-in gets it with the
    // first Render that runs.
    QueueEvent(0xB0, 123, 0, 0, 0);
    QueueEvent(0xB0, 123, 0, 0, 0);
    SetActive(true);
    m_vst.Dispatch(vst::effGetProgram);
    m_vst.Dispatch(vst::effSetProgram, 0, 0);
    m_midiSink.SetSynth(this);
    return 0;
}

void VstSynthPlugin::SetActive(bool on) {
    m_bActive = on ? 1 : 0;
    m_vst.Dispatch(vst::effMainsChanged, 0, on ? 1 : 0);
}

void VstSynthPlugin::NoteOn(uint8_t note, uint8_t velocity, uint8_t detune) {
    // The masks keep MIDI data bytes within 0 to 127, so note 200 becomes 72. The velocity also
    // serves as the event's note-off velocity.
    QueueEvent(0x90, note & 0x7F, velocity & 0x7F, detune, velocity & 0x7F);
}

void VstSynthPlugin::NoteOff(uint8_t note) { QueueEvent(0x80, note & 0x7F, 0, 0, 0); }

void VstSynthPlugin::QueueEvent(uint8_t status, uint8_t d1, uint8_t d2, uint8_t detune, uint8_t offVelocity) {
    // Fields not set below stay zero, including the frame offset, so an event takes effect at the
    // start of the next rendered block, whenever it was queued.
    vst::VstMidiEvent e{};
    e.type = vst::kVstMidiType;
    e.byteSize = vst::VstInt32(sizeof(vst::VstMidiEvent));
    e.midiData[0] = char(status);  // MIDI channel 1
    e.midiData[1] = char(d1);
    e.midiData[2] = char(d2);
    e.detune = char(detune);
    e.noteOffVelocity = char(offVelocity);
    std::lock_guard<std::mutex> lk(m_pendingLock);
    // Past the limit only new notes are dropped: a release is never lost.
    if (status == 0x90 && m_pending.size() >= size_t(kMaxPendingEvents)) return;
    m_pending.push_back(e);
}

void VstSynthPlugin::SendPendingEvents() {
    {
        std::lock_guard<std::mutex> lk(m_pendingLock);
        if (m_pending.empty()) return;
        m_sending.clear();
        // The swap keeps the lock short: other threads can queue again while the plug-in reads
        // m_sending. Clearing it first leaves m_pending empty afterwards.
        m_sending.swap(m_pending);
    }
    // Releases may pass the limit, so the block can have to grow: 600 events need 601 pointers.
    if (m_eventsBlock.size() < offsetof(vst::VstEvents, events) + sizeof(vst::VstEvent*) * (m_sending.size() + 1))
        m_eventsBlock.resize(offsetof(vst::VstEvents, events) + sizeof(vst::VstEvent*) * (m_sending.size() + 1));
    m_eventPtrs.clear();
    // These pointers aim into m_sending, which is not changed until the next send that has events,
    // so the list stays valid through the process call that follows.
    for (vst::VstMidiEvent& e : m_sending) m_eventPtrs.push_back(reinterpret_cast<vst::VstEvent*>(&e));
    auto* list = reinterpret_cast<vst::VstEvents*>(m_eventsBlock.data());
    list->numEvents = vst::VstInt32(m_eventPtrs.size());
    list->reserved = 0;
    vst::VstEvent** slots = reinterpret_cast<vst::VstEvent**>(m_eventsBlock.data() + offsetof(vst::VstEvents, events));
    std::copy(m_eventPtrs.begin(), m_eventPtrs.end(), slots);
    slots[m_eventPtrs.size()] = nullptr;
    m_vst.Dispatch(vst::effProcessEvents, 0, 0, list);
}

int32_t VstSynthPlugin::Render(float* buffer, int32_t frames, int32_t mode) {
    // A skipped render returns before the events are taken, so they stay queued for a later one.
    if (m_bRenderSkip) return 0;
    if (!m_vst.Effect() || !buffer || frames <= 0) return 1;
    SendPendingEvents();
    const bool stereoOut = IsStereoOut();
    // The output buffer holds 2,048 stereo frames; never write past the caller's block.
    frames = std::min(frames, stereoOut ? kOutputValues / 2 : kOutputValues);
    float* inL = m_inL.data();
    if (mode == 1) std::fill_n(inL, frames, 0.0f);
    float *out0, *out1;
    // In mode 1, or with a stereo output, the sound passes through cleared scratch and replaces
    // the buffer; otherwise a mono instrument adds onto what is there.
    PrepareOutputs(buffer, frames, mode == 1, &out0, &out1);
    m_vst.ProcessAccumulating(inL, inL, out0, out1, frames);
    StoreOutputs(buffer, frames, mode == 1);
    return 1;
}
