#pragma once
// Hosts a VST 2 effect in an effect slot.
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/VstHosted.h"

class VstHostPlugin : public VstHosted<MultiFx> {
public:
    ~VstHostPlugin() override {}  // the owner unloads first
    bool Load(const char* path) override;
    int32_t Process(float* block, int32_t frames, int32_t mode) override;
    int32_t Init(int32_t, int32_t, int32_t, int32_t sampleRate) override;
    int32_t Unload() override;
    void SetEnabled(bool on) override;
    void Suspend() override;

private:
    int32_t ProcessPiece(float* block, int32_t frames, int32_t mode);

    int32_t m_sampleRate = 44100;
};
