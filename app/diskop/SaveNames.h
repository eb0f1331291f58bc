#pragma once
// File names of the disk-op saves.
#include <string>

// Formats of the save dialog.
enum SaveFormat : int { kFormatNative = 0, kFormatXm = 1, kFormatMod = 2, kFormatMidi = 3, kFormatWavRender = 4 };
constexpr int kSaveFormatCount = 5;

// Whether the save dialog offers the format (the MIDI writer writes nothing,
// so it is not offered).
bool IsSaveFormatOffered(int format);
// The song writer's save mode of a dialog format (native 2, XM 3, MOD 4,
// WAV render 6); -1 for a format not offered.
int SaveModeForFormat(int format);

// A song's save name: "noname" for an empty name, the name cut at its first
// ".", then the format's ending (none for the WAV render, which names its
// files from the base name). tune.ovm as XM is tune.xm; my.song.ovm is my.xm.
std::string SongSaveName(const std::string& fileName, int format);
// An instrument's (".ovi") and a sample's (".wav"): an empty name becomes
// "noname" with the ending; a name without "." gets the ending appended.
std::string InstrumentSaveName(const std::string& fileName);
std::string SampleSaveName(const std::string& fileName);
