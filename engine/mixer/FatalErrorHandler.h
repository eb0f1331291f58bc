#pragma once
// What the engine calls when a hardware fault ends an audio tick: the
// application saves what it can and ends the process.
#include <cstdint>

class FatalErrorHandler {
public:
    virtual ~FatalErrorHandler() = default;
    // fromAudio is 1 when the fault was taken in the audio tick.
    virtual void FatalErrorCallback(int32_t fromAudio) = 0;
};
