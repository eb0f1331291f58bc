#pragma once
// The settings object: sound device and mode, display and repeat options, default
// folders, skin, mouse-wheel bindings, frame wait and the key-command table.
// Stored in the text file "Orvel.cfg" and the binary key file "Keyb.cfg".
// Shared with the setup tool: depends on the file stream only.
#include <cstdint>

#include "app/config/KeyCommand.h"

// The MODE setting: how the settings number the sound outputs. Start-up maps it
// to the player's own output mode; values outside 0..5 are kept as read.
enum class ModeSetting : int32_t {
    DirectSoundPrimary = 0,
    DirectSoundSecondary = 1,
    WaveOut = 2,
    NoSound = 3,
    DiskWriter = 4,
    Asio = 5,
};

class GConfig {
public:
    // Bits of flags.
    enum Flag : uint32_t {
        FORCE_TO_BLIT = 1u << 0,
        HARDWARE_MOUSE = 1u << 1,
        FULLSCREEN = 1u << 2,
        LOADGFX_AT_INIT = 1u << 3,
        MULTICHANNEL_RECORD = 1u << 4,
        MULTICHANNEL_EDIT = 1u << 5,
        RECORD_VELOCITY = 1u << 6,
        RECORD_NOTEOFFS = 1u << 7,
        RECORD_TRANSPOSE = 1u << 8,
        AUTO_TUNE_SAMPLE = 1u << 9,
        SHOW_INSTR_COLORS = 1u << 10,
    };
    static constexpr int kFlagCount = 11;
    static constexpr uint32_t kDefaultFlags = 0x606;

    // Indexes of directories, in file order.
    enum Directory {
        DIRECTORY_MODULE, DIRECTORY_INSTRUMENT, DIRECTORY_SAMPLE, DIRECTORY_SYNTH,
        DIRECTORY_FX, DIRECTORY_VISUAL, DIRECTORY_GAME,
    };
    static constexpr int kDirectoryCount = 7;
    static constexpr int kPathSize = 1024;
    static constexpr int kMidiOutPorts = 16;
    static constexpr int kMouseBindings = 4;   // no modifier, Ctrl, Alt, Shift

    GConfig();
    ~GConfig() = default;
    GConfig(const GConfig&) = delete;
    GConfig& operator=(const GConfig&) = delete;

    // Every option default except MOUSE and the key table.
    void SetDefaults();

    // 0 success; 1 when the file cannot be opened (or, for the writers, not
    // written completely).
    int WriteConfigFile(const char* path) const;
    int ReadConfigFile(const char* path);
    int WriteKeyFile(const char* path) const;
    int ReadKeyFile(const char* path);
    // Text file, then key file; 1 as soon as one fails.
    int SaveAll(const char* configPath, const char* keyPath) const;
    int LoadAll(const char* configPath, const char* keyPath);

    void SetSkinName(const char* name);
    bool IsRepeatCommand(int command) const;
    bool IsEditRepeatCommand(int command) const;

    bool HasFlag(Flag flag) const { return (flags & flag) != 0; }
    void SetFlag(Flag flag, bool on) { flags = on ? (flags | flag) : (flags & ~uint32_t(flag)); }

    uint32_t flags;
    int32_t NUM_DEVICE;
    ModeSetting MODE;
    float AMPLIFICATION;
    int32_t LATENCY;              // ms
    int32_t MIDI_IN;              // 0..15
    int32_t MIDIOUT_DELAY[kMidiOutPorts];
    int32_t INTERPOLATION;        // 0 none, 1 linear, 2 cubic
    int32_t PATTERN_CHANNELS;     // 0..5 = 4, 8, 16, 24, 32, automatic
    int32_t PATTERN_NUM_MODE;     // 0 decimal, 1 hexadecimal
    KeyCommandTable keyTable;
    int32_t TICKS_PER_SEC_MOUSE;
    int32_t TICKS_PER_SEC_KEYB;
    int32_t TICKS_DELAY_MOUSE;
    int32_t TICKS_DELAY_KEYB;
    int32_t SAMPLERATE;
    char DIRECTORY[kDirectoryCount][kPathSize];
    char SKIN[kPathSize];         // file name inside the Skins folder
    int32_t FULLSCREEN_BITS;      // 0..2 = 16, 24, 32 bits
    int32_t MOUSE[kMouseBindings];
    int32_t WAIT_TIME;            // ms slept after every GUI frame
};

// The file's keywords.
extern const char* const kConfigFlagNames[GConfig::kFlagCount];
extern const char* const kConfigDirectoryNames[GConfig::kDirectoryCount];
extern const char* const kInterpolationWords[3];
extern const char* const kPatternChannelWords[6];
extern const char* const kPatternNumModeWords[2];
extern const char* const kFullscreenBitsWords[3];
