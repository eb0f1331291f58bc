#pragma once
// The last blocks of the engine that the screens draw and meter (the output
// buses, the track channels and the effect sends, each 2,048 interleaved
// stereo frames). A picture picks its frames at positions counted in frames
// of the 44.1 kHz reference rate, so that it follows the same stretch of time
// whatever the output rate.
#include <cstdint>

constexpr int kBlockFrames = 2048;

// The block frame that reference position i falls on at rate, held inside the block.
int BlockFrameAt(int i, int32_t rate);
