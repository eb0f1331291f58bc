/*
 * Edits, checks and serialises breakpoint envelopes, and steps a private copy of one while a note
 * plays. Inserting and deleting points end in Validate, which restores the order and ranges;
 * SetPoint and FromBytes store what they get, so Validate has to follow them. Start copies the
 * envelope and rewinds, then each Step computes the value at the current position before moving
 * on, with sustain and then loop able to pull the position back. A step that did not move is
 * remembered, and an identical one returns at once.
 */
#include "engine/model/Envelope.h"

#include <cmath>
#include <cstring>

Envelope::Envelope() {
    // Reset writes only the first five points, so the others are cleared here.
    for (EnvelopePoint& p : points) p.x = p.y = 0;
    Reset();
}

void Envelope::SetPoint(int index, uint16_t x, uint16_t y) {
    if (index < 0 || index >= kEnvelopeMaxPoints) return;
    points[index].x = x;
    points[index].y = y;
}

EnvelopePoint* Envelope::GetPoint(int index) {
    if (index < 0) index = 0;
    if (index >= kEnvelopeMaxPoints) index = kEnvelopeMaxPoints - 1;
    return &points[index];
}

const EnvelopePoint* Envelope::GetPoint(int index) const { return const_cast<Envelope*>(this)->GetPoint(index); }

void Envelope::Reset() {
    enabled = 0;
    count = 5;
    for (int i = 0; i < 5; ++i) {
        points[i].x = uint16_t(40 * i);
        points[i].y = 32;
    }
    sustainOn = 0;
    sustainPoint = 0;
    loopOn = 0;
    loopStart = 0;
    loopEnd = 0;
    realTime = 0;
}

void Envelope::Validate() {
    if (count > kEnvelopeMaxPoints) count = kEnvelopeMaxPoints;
    if (count == 0) count = 1;
    points[0].x = 0;
    for (int i = 0; i < count; ++i) {
        // One forward pass is enough, since each point is compared with its corrected predecessor:
        // x values 0, 50, 30 become 0, 50, 50. Limiting to the maximum afterwards cannot break the
        // order.
        if (i > 0 && points[i].x < points[i - 1].x) points[i].x = points[i - 1].x;
        if (points[i].x > kEnvelopeMaxX) points[i].x = kEnvelopeMaxX;
        if (points[i].y > kEnvelopeMaxY) points[i].y = kEnvelopeMaxY;
    }
    uint8_t last = uint8_t(count - 1);
    if (sustainPoint > last) sustainPoint = last;
    if (loopStart > last) loopStart = last;
    if (loopEnd > last) loopEnd = last;
    // Done after both indexes are limited, so raising the end cannot put it past the last point.
    if (loopEnd < loopStart) loopEnd = loopStart;
}

void Envelope::InsertPoint(int i) {
    if (i >= 0 && i < count && count < kEnvelopeMaxPoints) {
        int oldCount = count;
        // Copies from the top down so that no point is overwritten before it has moved. The old
        // neighbour of i is then at i + 2, which the halfway values below rely on.
        for (int k = oldCount; k > i + 1; --k) points[k] = points[k - 1];
        count = uint8_t(oldCount + 1);
        int x, y;
        if (i == oldCount - 1) {
            x = points[i].x + 20;
            y = points[i].y;
        } else {
            // Points at x 40 and 80 get a new one at 60.
            x = points[i].x + (points[i + 2].x - points[i].x) / 2;
            y = points[i].y + (points[i + 2].y - points[i].y) / 2;
        }
        points[i + 1].x = uint16_t(x > 0xFFFF ? 0xFFFF : x);
        points[i + 1].y = uint16_t(y);
    }
    Validate();
}

void Envelope::DeletePoint(int i) {
    // Point 0 stays, since it anchors the envelope at x 0.
    if (i >= 1 && i < count && count > 1) {
        for (int k = i; k + 1 < count; ++k) points[k] = points[k + 1];
        count = uint8_t(count - 1);
    }
    Validate();
}

void Envelope::ToBytes(uint8_t out[kEnvelopeRecordSize]) const {
    // All 12 points are written, used or not, which puts the settings at the fixed offset 48.
    for (int i = 0; i < kEnvelopeMaxPoints; ++i) {
        out[4 * i + 0] = uint8_t(points[i].x);
        out[4 * i + 1] = uint8_t(points[i].x >> 8);
        out[4 * i + 2] = uint8_t(points[i].y);
        out[4 * i + 3] = uint8_t(points[i].y >> 8);
    }
    out[48] = enabled;
    out[49] = count;
    out[50] = sustainOn;
    out[51] = sustainPoint;
    out[52] = loopOn;
    out[53] = loopStart;
    out[54] = loopEnd;
    out[55] = realTime;
}

void Envelope::FromBytes(const uint8_t in[kEnvelopeRecordSize]) {
    for (int i = 0; i < kEnvelopeMaxPoints; ++i) {
        points[i].x = uint16_t(in[4 * i] | in[4 * i + 1] << 8);
        points[i].y = uint16_t(in[4 * i + 2] | in[4 * i + 3] << 8);
    }
    enabled = in[48];
    count = in[49];
    sustainOn = in[50];
    sustainPoint = in[51];
    loopOn = in[52];
    loopStart = in[53];
    loopEnd = in[54];
    realTime = in[55];
}

void EnvelopeState::Start(const Envelope* env, uint8_t pan) {
    // A null envelope leaves the old copy and the last value in place, and Step goes on returning
    // that value.
    if (env) envelope = *env;
    active = env ? 1 : 0;
    position = 0.0f;
    basePan = pan;
    heldAt = std::numeric_limits<float>::quiet_NaN();
}

int EnvelopeState::Step(bool keyReleased, float realTimeStep) {
    if (!active) return value;
    const Envelope& env = envelope;
    // Indexes are held inside the used points even for a record nobody validated.
    int n = env.count;
    if (n > kEnvelopeMaxPoints) n = kEnvelopeMaxPoints;
    if (n < 1) n = 1;
    float increment = env.realTime == 1 ? realTimeStep : 1.0f;
    if (!std::isfinite(increment)) increment = 0.0f;
    // The position is read once and stored once: the displays read it meanwhile.
    float at = position;
    if (!std::isfinite(at)) position = at = 0.0f;
    const float from = at;
    if (from == heldAt && increment == heldIncrement && keyReleased == heldReleased) return value;

    int k = 0;
    // Takes the last point at or before the position. Of points sharing an x the later one wins,
    // which makes a vertical jump possible.
    for (int i = 0; i < n; ++i) {
        if (float(env.points[i].x) <= at) k = i;
    }
    float v = float(env.points[k].y);
    // On the last point the position stays put and that point's value is held.
    if (k < n - 1) {
        float x0 = float(env.points[k].x);
        float x1 = float(env.points[k + 1].x);
        if (x1 != x0) {
            // Between (40, 32) and (80, 64), position 50 gives t = 0.25 and a value of 40.
            float t = (at - x0) / (x1 - x0);
            v = (1.0f - t) * float(env.points[k].y) + t * float(env.points[k + 1].y);
        }
        at += increment;
        const int sustainPoint = env.sustainPoint, loopEndPoint = env.loopEnd, loopStartPoint = env.loopStart;
        int sustain = sustainPoint < n ? sustainPoint : n - 1;
        // With the sustain point at x 80, a step from 79.5 to 80.5 is pulled back to exactly 80.
        if (env.sustainOn && !keyReleased && float(env.points[sustain].x) <= at) {
            at = float(env.points[sustain].x);
        }
        int loopEnd = loopEndPoint < n ? loopEndPoint : n - 1;
        int loopStart = loopStartPoint < n ? loopStartPoint : n - 1;
        // Runs after the sustain test, so a loop end at or before the sustain point still sends
        // the position back to the loop start.
        if (env.loopOn && float(env.points[loopEnd].x) <= at) {
            at = float(env.points[loopStart].x);
        }
        position = at;
    }
    // Written as a negated test so that a NaN also becomes 0.
    if (!(v >= 0.0f)) v = 0.0f;
    if (v > 65535.0f) v = 65535.0f;
    value = int32_t(v);
    if (at == from) {
        heldAt = from;
        heldIncrement = increment;
        heldReleased = keyReleased;
    } else {
        heldAt = std::numeric_limits<float>::quiet_NaN();
    }
    return value;
}

uint8_t EnvelopeState::PanFromValue(uint8_t basePan, int value) {
    int base = basePan;
    // The swing is limited by the distance to the nearer side. Base 192 has width 64, so value 48
    // gives 192 + 32 = 224; at base 0 the width is 0 and the envelope has no effect.
    int width = 128 - (base > 128 ? base - 128 : 128 - base);
    if (value < 0) value = 0;
    if (value > kEnvelopeMaxY) value = kEnvelopeMaxY;
    int pan = base + ((width * (value - 32)) >> 5);
    if (pan > 255) pan = 255;
    if (pan < 0) pan = 0;
    return uint8_t(pan);
}
