#pragma once
// Breakpoint envelopes (a fixed 56-byte record, the same bytes as in Env.cfg) and
// the running state of one envelope on a mixing channel.
#include <cstdint>
#include <limits>

#include "engine/core/Relaxed.h"

constexpr int kEnvelopeMaxPoints = 12;
constexpr int kEnvelopeMaxX = 420;
constexpr int kEnvelopeMaxY = 64;
constexpr int kEnvelopeRecordSize = 56;

// Envelope kinds, in the order an instrument holds them.
constexpr int kEnvVolume = 0;
constexpr int kEnvPanning = 1;
constexpr int kEnvCutoff = 2;
constexpr int kEnvResonance = 3;
constexpr int kEnvKinds = 4;
constexpr int kEnvelopesPerKind = 8;

// The envelope panels change points and settings while notes start and copy
// them: every field is one relaxed value.
struct EnvelopePoint {
    Relaxed<uint16_t> x;  // envelope ticks 0..420
    Relaxed<uint16_t> y;  // value 0..64
};

struct Envelope {
    // Zeroed points, then Reset.
    Envelope();

    EnvelopePoint points[kEnvelopeMaxPoints];
    Relaxed<uint8_t> enabled;
    Relaxed<uint8_t> count;         // used points, 1..12 after Validate
    Relaxed<uint8_t> sustainOn;
    Relaxed<uint8_t> sustainPoint;
    Relaxed<uint8_t> loopOn;
    Relaxed<uint8_t> loopStart;
    Relaxed<uint8_t> loopEnd;
    Relaxed<uint8_t> realTime;      // 1: advances 125 / BPM per tick

    // Plain accessors: they store and return without checks (Validate clamps).
    void SetEnabled(bool on) { enabled = on ? 1 : 0; }
    bool IsEnabled() const { return enabled != 0; }
    void SetNumPoints(uint8_t n) { count = n; }
    uint8_t GetPointCount() const { return count; }
    // Index held within the 12 points (a bad index reaches point 11 / is ignored).
    void SetPoint(int index, uint16_t x, uint16_t y);
    EnvelopePoint* GetPoint(int index);
    const EnvelopePoint* GetPoint(int index) const;
    void SetSustainOn(bool on) { sustainOn = on ? 1 : 0; }
    bool IsSustainOn() const { return sustainOn != 0; }
    void SetSustainPoint(uint8_t i) { sustainPoint = i; }
    uint8_t GetSustainPoint() const { return sustainPoint; }
    void SetLoopOn(bool on) { loopOn = on ? 1 : 0; }
    bool IsLoopOn() const { return loopOn != 0; }
    void SetLoopStart(uint8_t i) { loopStart = i; }
    uint8_t GetLoopStart() const { return loopStart; }
    void SetLoopEnd(uint8_t i) { loopEnd = i; }
    uint8_t GetLoopEnd() const { return loopEnd; }
    void SetRealTime(bool on) { realTime = on ? 1 : 0; }
    bool IsRealTime() const { return realTime == 1; }

    // Disabled, 5 points at x 0, 40, 80, 120, 160 with y 32, sustain and loop off.
    void Reset();
    // 1 <= count <= 12, x[0] = 0, x non-decreasing and <= 420, y <= 64, sustain and
    // loop indexes inside the points, loop end >= loop start.
    void Validate();
    // Inserts a point after point i (halfway to the next, or 20 to the right of the
    // last) when i is a used point and there is room; always validates.
    void InsertPoint(int i);
    // Removes point i for 1 <= i < count; always validates.
    void DeletePoint(int i);

    // The 56 bytes of the record, little-endian, and back (the reader validates).
    void ToBytes(uint8_t out[kEnvelopeRecordSize]) const;
    void FromBytes(const uint8_t in[kEnvelopeRecordSize]);
};
static_assert(sizeof(Envelope) == kEnvelopeRecordSize, "envelope record is 56 bytes");

// One running envelope on a mixing channel, stepped by the player once per tick.
// It follows its own copy of the envelope, so the instrument may go away while
// the note plays on.
struct EnvelopeState {
    Envelope envelope;
    Relaxed<uint8_t> active = 0;      // read by the envelope displays
    Relaxed<float> position = 0.0f;   // envelope ticks
    uint8_t basePan = 128;   // the note's panning (panning states only)
    int32_t value = 0;       // last value computed
    // The inputs of the last step when it left the position where it was (at
    // the end, a sustain or a loop of no length): a step from there with the
    // same inputs gives the same value again. NaN: none.
    float heldAt = std::numeric_limits<float>::quiet_NaN();
    float heldIncrement = 0.0f;
    bool heldReleased = false;

    // Starts following a copy of env at position 0 (active), without stepping;
    // null stops the state.
    void Start(const Envelope* env, uint8_t pan = 128);
    void Stop() { active = 0; }
    // Computes the current value and advances the position; the increment is 1, or
    // realTimeStep for a real-time envelope. keyReleased lets the position leave the
    // sustain point. Returns the value; does nothing (returns value) when inactive.
    int Step(bool keyReleased, float realTimeStep);

    // Panning from an envelope value: basePan + ((128 - |basePan - 128|) x (value - 32)) >> 5,
    // 256 held at 255, within 0..255.
    static uint8_t PanFromValue(uint8_t basePan, int value);
};
