#pragma once
// The engine's numbering of its output drivers, as SndEngine::Init takes it.
#include <cstdint>

enum class DriverKind : int32_t {
    DirectSoundPrimary = 1,
    DirectSoundSecondary = 2,
    NoSound = 3,
    WaveOut = 4,
    DiskWriter = 5,
    Asio = 6,
};

constexpr DriverKind kFirstDriverKind = DriverKind::DirectSoundPrimary;
constexpr DriverKind kLastDriverKind = DriverKind::Asio;

constexpr bool IsDriverKind(DriverKind kind) {
    return int32_t(kind) >= int32_t(kFirstDriverKind) && int32_t(kind) <= int32_t(kLastDriverKind);
}
