#pragma once
// What the player needs of the engine's frame: device start and shutdown, the
// event list through which other threads hand play, stop and channel-off
// requests to the render thread, and the audio switch with its
// tick-in-progress flag. The frame drains the list at the start of every
// audio tick: kind 0 clears the envelope states of the named track channel
// and cuts it, kind 1 runs SndPlayer::Play, kind 2 SndPlayer::Stop.
#include <cstdint>

#include "engine/drivers/DriverKind.h"

class FatalErrorHandler;
class OutputDriver;

constexpr uint32_t kEngineEventChannelOff = 0;
constexpr uint32_t kEngineEventPlay = 1;
constexpr uint32_t kEngineEventStop = 2;

// Play flags of kEngineEventPlay.
constexpr uint8_t kPlayPatternOnly = 1;
constexpr uint8_t kPlayKeepPosition = 2;

// One entry of the event list, copied by value.
struct EngineEvent {
    uint32_t kind = 0;
    uint32_t track = 0;          // channel off: track channel 0..63
    uint8_t playFlags = 0;       // play
    uint8_t keepSequencer = 0;   // stop
    uint32_t cutAll = 0;         // stop: non-zero cuts every voice at once
};

class EngineFrame {
public:
    virtual ~EngineFrame() = default;
    // Builds the driver of the kind (or adopts the one given), the
    // channels and the MIDI devices. 0 on success, 1 on failure. The driver
    // may change the engine's sample rate while it opens.
    virtual int32_t Init(DriverKind driverKind, int32_t device, void* window, FatalErrorHandler* handler,
                         int32_t sampleRate, OutputDriver* adopted) = 0;
    virtual void Shutdown() = 0;
    // Appends under the event-list lock; any thread, the render thread too
    // (an event posted while the list drains is handled in the same tick).
    virtual void PostEvent(const EngineEvent& event) = 0;
    // True starts the audio timer; false stops it and writes silence.
    virtual void SetRunning(bool on) = 0;
    // Set for the whole of an audio tick.
    virtual bool IsTickBusy() const = 0;
    // True while posted events wait for the next tick.
    virtual bool HasPendingEvents() const = 0;
};
