#pragma once
// The EQ bands and filters of a piece's channels, a block at a time: the
// filters of several channel sides run side by side in vector lanes (both
// sides of two channels with SSE2, of four with AVX2, two such groups
// interleaved), each lane doing its kind's Step (ChannelFilter.h) exactly as
// the filter's own Process would.
#include <cstdint>

class MixChannel;

struct FilterTarget {
    MixChannel* channel;
    float* samples;   // the piece's first frame in the channel buffer (interleaved stereo)
};

// Each channel in turn as the render's EQ and filter step would: its EQ bands
// that are on (band 0 to 2, both sides), then its filter when it is on. The
// channels are independent; frames: the piece's frames, the same for all.
void FilterChannelBlocks(const FilterTarget* targets, int count, uint32_t frames);
