#pragma once
// What the visual screen hands a visual plug-in: 512 left and 512 right
// values of the master output block, picked at the output rate so that the
// picture follows the same stretch of time whatever the rate.
#include <cstdint>

#include "app/plugins/VisualPlugin.h"
#include "screens/BlockFrames.h"

class ShownBlock;

constexpr int kMasterBlockFrames = kBlockFrames;

// wave[i] and wave[512 + i]: left and right of frame BlockFrameAt(i) of the
// master output's last block (2,048 stereo frames); zeros without a block.
void BuildVisualWave(const ShownBlock* masterBlock, int32_t sampleRate, float wave[kVisualWaveValues]);

// The byte order the video device copies the visual's pixels with (it takes
// the plug-in orders as they are), or 0 when the visual's header states one
// it does not know: no picture that frame.
int VisualSurfaceOrder(int32_t pixelOrder);
