#pragma once
// Smoothed peak levels of the 16 output buses on a 0..500 meter scale, left
// and right: measured once per frame by the instrument list panel, read by
// every screen that shows bus meters.
#include <cstdint>

class SndEngine;

constexpr int kBusMeters = 16;
constexpr float kBusMeterFull = 500.0f;

// A meter's next value: a higher level at once, otherwise a slow fall
// (stored * 0.95 + level * 0.05).
float SmoothLevel(float stored, float level);

class BusLevelTable {
public:
    float Left(int bus) const { return bus >= 0 && bus < kBusMeters ? m_left[bus] : 0.0f; }
    float Right(int bus) const { return bus >= 0 && bus < kBusMeters ? m_right[bus] : 0.0f; }
    // One frame's peaks of every bus's last block (400 frames spread over
    // the reference span at the engine's rate).
    void Measure(const SndEngine& engine);
    // One frame's peaks of one bus, already on the meter scale.
    void Feed(int bus, float left, float right);
    void Clear();

private:
    float m_left[kBusMeters] = {};
    float m_right[kBusMeters] = {};
};

// The program's table (the instrument list panel measures it).
const BusLevelTable& BusLevels();
BusLevelTable& MeasuredBusLevels();
