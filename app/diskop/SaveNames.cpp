/*
 * Turns the save dialog's format number into a writer mode and builds the file names for songs,
 * instruments and samples. Songs lose their old ending and get the format's; the other two keep an
 * ending they already have.
 */
#include "app/diskop/SaveNames.h"

namespace {

std::string WithEnding(const std::string& name, const char* ending) {
    if (name.empty()) return std::string("noname") + ending;
    // A dot anywhere counts as an ending, so kick.1 stays kick.1.
    if (name.find('.') == std::string::npos) return name + ending;
    return name;
}

}  // namespace

bool IsSaveFormatOffered(int format) {
    return format >= 0 && format < kSaveFormatCount && format != kFormatMidi;
}

int SaveModeForFormat(int format) {
    // Native 0 becomes 2 and WAV render 4 becomes 6; MIDI would be 5 but gets -1.
    constexpr int kFirstSongMode = 2;  // the writer's modes follow the formats' order
    return IsSaveFormatOffered(format) ? format + kFirstSongMode : -1;
}

std::string SongSaveName(const std::string& fileName, int format) {
    std::string base = fileName.empty() ? std::string("noname.ovm") : fileName;
    const size_t dot = base.find('.');
    if (dot != std::string::npos) base.erase(dot);
    // A name that was only an ending (".xm") would leave a hidden file.
    if (base.empty()) base = "noname";
    switch (format) {
    case kFormatNative: return base + ".ovm";
    case kFormatXm: return base + ".xm";
    case kFormatMod: return base + ".mod";
    case kFormatMidi: return base + ".mid";
    default: return base;
    }
}

std::string InstrumentSaveName(const std::string& fileName) { return WithEnding(fileName, ".ovi"); }

std::string SampleSaveName(const std::string& fileName) { return WithEnding(fileName, ".wav"); }
