/*
 * Holds the program's settings and converts them to and from a readable text file and a binary key
 * file. Reading the text file goes line by line: ReadLine gathers a line, LineScanner cuts it into
 * tokens, and ParseConfigLine stores the value in the field whose keyword matches. A number or
 * word that cannot be read usually leaves its field as it was, so the defaults set by the
 * constructor remain where a file has nothing usable. Writing uses the same name and word tables
 * as reading, which keeps both directions in step.
 */
#include "app/config/GConfig.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/files/ReplaceFile.h"

// Place b names bit 1 << b of flags, so this order must follow the Flag enum: FULLSCREEN is place
// 2, value 4. Writer and parser both index by it.
const char* const kConfigFlagNames[GConfig::kFlagCount] = {
    "FORCE_TO_BLIT", "HARDWARE_MOUSE", "FULLSCREEN", "LOADGFX_AT_INIT",
    "MULTICHANNEL_RECORD", "MULTICHANNEL_EDIT", "RECORD_VELOCITY", "RECORD_NOTEOFFS",
    "RECORD_TRANSPOSE", "AUTO_TUNE_SAMPLE", "SHOW_INSTR_COLORS",
};
// Indexed by the Directory enum; a name moved here would load its folder into another slot.
const char* const kConfigDirectoryNames[GConfig::kDirectoryCount] = {
    "DIRECTORY_MODULE", "DIRECTORY_INSTRUMENT", "DIRECTORY_SAMPLE", "DIRECTORY_SYNTH",
    "DIRECTORY_FX", "DIRECTORY_VISUAL", "DIRECTORY_GAME",
};
// In this table and the three below, a word's place is the number kept in memory: CUBIC is 2. The
// file stores only the word.
const char* const kInterpolationWords[3] = {"NONE", "LINEAR", "CUBIC"};
const char* const kPatternChannelWords[6] = {"4", "8", "16", "24", "32", "AUTO"};
const char* const kPatternNumModeWords[2] = {"DEC", "HEX"};
const char* const kFullscreenBitsWords[3] = {"16", "24", "32"};

namespace {

// Header of the text file: one description per flag, option and folder.
constexpr const char* kHeaderEntries[][2] = {
    {"FORCE_TO_BLIT", "Uses a blit from the backbuffer to the frontbuffer. Else a flip operation is used when posible (fullscreen)"},
    {"HARDWARE_MOUSE", "Hardware mouse is used. Else a software emulation."},
    {"FULLSCREEN", "Sets videomode in fullscreen."},
    {"LOADGFX_AT_INIT", "Load all the graphics at init. Else the graphic resources are loaded when needed."},
    {"MULTICHANNEL_RECORD", "Multichannel record"},
    {"MULTICHANNEL_EDIT", "Multichannel edit"},
    {"RECORD_VELOCITY", "Record MIDI IN velocity"},
    {"RECORD_NOTEOFFS", "Record Noteoffs"},
    {"RECORD_TRANSPOSE", "Record transpose"},
    {"AUTO_TUNE_SAMPLE", "Auto tune samples in C-4 notes when a sample is loaded in a empty sample slot"},
    {"NUM_DEVICE", "Number of Sound Device"},
    {"MODE", "Sound Output mode (DirectSound,WaveOut,ASIO,etc). This is platform dependent."},
    {"AMPLIFICATION", "Hardware output Amplification (floating point value)"},
    {"LATENCY", "Latency in ms"},
    {"MIDIOUT_DELAY", "Midi out delay in ms (16 values)"},
    {"INTERPOLATION", "Type of interpolation. Values are: NONE, LINEAR or CUBIC"},
    {"PATTERN_CHANNELS", "Number of visible channels per pattern. Values are: 4, 8, 16, 24, 32 or AUTO"},
    {"PATTERN_NUM_MODE", "HEX or DEC"},
    {"TICKS_PER_SEC_KEYB", "Keyboard repeat ticks per second"},
    {"TICKS_PER_SEC_MOUSE", "Mouse repeat ticks per second "},
    {"TICKS_DELAY_KEYB", "Keyboard ticks of delay to repeat"},
    {"TICKS_DELAY_MOUSE", "Mouse ticks of delay to repeat"},
    {"SAMPLERATE", "SampleRate"},
    {"DIRECTORY_MODULE", "Default directory for the Module files"},
    {"DIRECTORY_INSTRUMENT", "Default directory for the Instrument files"},
    {"DIRECTORY_SAMPLE", "Default directory for the Sample files"},
    {"DIRECTORY_SYNTH", "Default directory for the Synth files"},
    {"DIRECTORY_FX", "Default directory for the FX files"},
    {"DIRECTORY_VISUAL", "Default directory for the Visual files"},
    {"DIRECTORY_GAME", "Default directory for the Game files"},
    {"FULLSCREEN_BITS", "Bits per pixel in fullscreen mode"},
    {"SKIN", "Skin filename (the skin file must be in the \\Skins directory)"},
    {"MOUSE", "Mouse configuration"},
    {"WAIT_TIME", "Wait time between interface frames update (ms)"},
    {"MIDI_IN", "Midi in device number"},
};

constexpr size_t kLineChunk = 1024;
// Longer lines are cut here; the rest of the line is skipped.
constexpr size_t kMaxLineLength = 64 * 1024;

// Setting number to file word. A number outside the table, such as 7 in a table of 3, gives the
// word at fallback, so the file never gets an unknown word; fallback itself must be a valid place.
template <size_t N>
const char* WordOf(const char* const (&words)[N], int32_t index, int32_t fallback) {
    return words[(index >= 0 && size_t(index) < N) ? index : fallback];
}

// File word to setting number, the reverse of WordOf. The match is exact and case-sensitive, and
// without one out keeps its old value.
template <size_t N>
bool MatchWord(const char* const (&words)[N], std::string_view value, int32_t* out) {
    for (size_t i = 0; i < N; ++i) {
        if (value == words[i]) {
            *out = int32_t(i);
            return true;
        }
    }
    return false;
}

// Copies into a buffer of kPathSize bytes, cutting the text at 1,023 characters to leave room for
// the terminator. dest must be that large.
void CopyText(char* dest, std::string_view text) {
    size_t n = text.size() < size_t(GConfig::kPathSize - 1) ? text.size() : size_t(GConfig::kPathSize - 1);
    // An empty view may have a null data pointer, which memcpy must not get even for zero bytes.
    if (n) std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Walks one line: tokens are separated by blanks; a value that begins with a
// double quote runs to the next double quote (or the end of the line).
class LineScanner {
public:
    explicit LineScanner(std::string_view line) : m_line(line) {}

    // Returns false only when nothing but blanks is left, so a returned token has at least one
    // character. The view points into the scanned line and is valid no longer than that line.
    bool NextToken(std::string_view* token) {
        SkipBlanks();
        if (m_pos >= m_line.size()) return false;
        size_t start = m_pos;
        while (m_pos < m_line.size() && !IsBlank(m_line[m_pos])) ++m_pos;
        *token = m_line.substr(start, m_pos - start);
        return true;
    }

    // An empty pair of quotes is a value of length zero and returns true, which is how an empty
    // folder is read back. Without an opening quote it is an ordinary token, so AUTO reads the
    // same with or without quotes.
    bool NextValue(std::string_view* value) {
        SkipBlanks();
        if (m_pos >= m_line.size()) return false;
        if (m_line[m_pos] != '"') return NextToken(value);
        size_t start = ++m_pos;
        size_t close = m_line.find('"', start);
        if (close == std::string_view::npos) close = m_line.size();
        *value = m_line.substr(start, close - start);
        m_pos = close < m_line.size() ? close + 1 : close;
        return true;
    }

private:
    void SkipBlanks() {
        while (m_pos < m_line.size() && IsBlank(m_line[m_pos])) ++m_pos;
    }
    std::string_view m_line;
    size_t m_pos = 0;
};

// Unsigned number with the C base prefixes (0x hexadecimal, leading 0 octal).
// A sign, no digits or a value beyond i32 is no value.
bool ParseUnsigned(std::string_view token, int32_t* out) {
    // strtoull would accept a sign and wrap -1 to a huge number, so signs are refused beforehand.
    if (token.empty() || token[0] == '-' || token[0] == '+') return false;
    std::string text(token);
    errno = 0;
    char* end = nullptr;
    // Base 0 picks the base from the prefix: 0x20 gives 32, 010 gives 8 and 100 gives 100.
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // A number too large even for strtoull is seen through errno, which is why it is cleared
    // above.
    if (end == text.c_str() || errno == ERANGE || v > unsigned(INT32_MAX)) return false;
    *out = int32_t(v);
    return true;
}

// Decimal number; digits after the first non-digit are ignored ("0x20" is 0).
bool ParseDecimal(std::string_view token, int32_t* out) {
    const char* p = token.data();
    const char* end = p + token.size();
    // from_chars takes a minus sign but not a plus, so a plus is skipped here.
    if (p != end && *p == '+') ++p;
    int32_t v = 0;
    auto [stop, ec] = std::from_chars(p, end, v, 10);
    if (ec != std::errc() || stop == p) return false;
    *out = v;
    return true;
}

// from_chars uses a point as the decimal sign whatever the locale, matching to_chars in
// WriteConfigFile.
bool ParseReal(std::string_view token, float* out) {
    const char* p = token.data();
    const char* end = p + token.size();
    if (p != end && *p == '+') ++p;
    double v = 0.0;
    auto [stop, ec] = std::from_chars(p, end, v, std::chars_format::general);
    // from_chars also accepts inf and nan, so those are refused; the limit keeps the conversion to
    // float in range, as a float ends near 3.4e38.
    if (ec != std::errc() || stop == p || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
    *out = float(v);
    return true;
}

// One text line without its line end (LF or CR LF). False at the end of the file.
bool ReadLine(FileStream* file, std::string* line) {
    line->clear();
    char chunk[kLineChunk];
    bool any = false;
    while (file->Gets(chunk, int(sizeof chunk)) != nullptr) {
        any = true;
        size_t n = std::strlen(chunk);
        bool complete = n > 0 && chunk[n - 1] == '\n';
        if (complete) --n;
        // Past the limit the chunks are still read but not stored, so the next call starts at a
        // real line start.
        if (line->size() < kMaxLineLength) line->append(chunk, std::min(n, kMaxLineLength - line->size()));
        // A chunk of 1,023 characters without a newline filled the buffer, so the line goes on; a
        // shorter one is taken as the end of the line.
        if (complete || n + 1 < sizeof chunk) break;
    }
    while (!line->empty() && (line->back() == '\r' || line->back() == '\n')) line->pop_back();
    return any;
}

// Same order as kOptionNames, because ParseConfigLine turns the place of a matching name straight
// into an Option. Count stays last, as it sizes that array.
enum class Option {
    NUM_DEVICE, MODE, AMPLIFICATION, LATENCY, MIDIOUT_DELAY, INTERPOLATION, PATTERN_CHANNELS,
    PATTERN_NUM_MODE, TICKS_PER_SEC_KEYB, TICKS_PER_SEC_MOUSE, TICKS_DELAY_KEYB,
    TICKS_DELAY_MOUSE, SAMPLERATE, FULLSCREEN_BITS, SKIN, MOUSE, WAIT_TIME, MIDI_IN, Count
};

constexpr const char* kOptionNames[int(Option::Count)] = {
    "NUM_DEVICE", "MODE", "AMPLIFICATION", "LATENCY", "MIDIOUT_DELAY", "INTERPOLATION",
    "PATTERN_CHANNELS", "PATTERN_NUM_MODE", "TICKS_PER_SEC_KEYB", "TICKS_PER_SEC_MOUSE",
    "TICKS_DELAY_KEYB", "TICKS_DELAY_MOUSE", "SAMPLERATE", "FULLSCREEN_BITS", "SKIN", "MOUSE",
    "WAIT_TIME", "MIDI_IN",
};

void ReadUnsigned(LineScanner& s, int32_t* field) {
    std::string_view t;
    if (s.NextToken(&t)) ParseUnsigned(t, field);
}

void ReadDecimal(LineScanner& s, int32_t* field) {
    std::string_view t;
    if (s.NextToken(&t)) ParseDecimal(t, field);
}

template <size_t N>
void ReadWord(LineScanner& s, const char* const (&words)[N], int32_t* field) {
    std::string_view v;
    if (s.NextValue(&v)) MatchWord(words, v, field);
}

// Entries without a valid number keep their value.
void ReadDelayList(LineScanner& s, int32_t* list, int count) {
    std::string_view t;
    // A bad token still uses up its place: "5 x 7" sets entries 0 and 2 and leaves entry 1.
    for (int i = 0; i < count && s.NextToken(&t); ++i) ParseDecimal(t, &list[i]);
}

// A missing entry and every later one become -1 (no action).
void ReadMouseList(LineScanner& s, int32_t* list, int count) {
    std::string_view t;
    for (int i = 0; i < count; ++i) {
        // Set anew for every entry, so an unreadable token also gives -1 instead of the old value.
        int32_t v = -1;
        if (!s.NextToken(&t)) {
            for (; i < count; ++i) list[i] = -1;
            return;
        }
        ParseDecimal(t, &v);
        list[i] = v;
    }
}

// Handles one line: options first, then folders, then flags, each matched by its whole name. Lines
// whose first token does not begin with # are ignored, which covers the descriptions
// WriteConfigFile puts at the top, and an unknown name changes nothing.
void ParseConfigLine(GConfig& c, std::string_view line) {
    LineScanner s(line);
    std::string_view first;
    if (!s.NextToken(&first) || first[0] != '#') return;
    std::string_view name = first.substr(1);

    for (int i = 0; i < int(Option::Count); ++i) {
        if (name != kOptionNames[i]) continue;
        switch (Option(i)) {
            case Option::NUM_DEVICE: ReadUnsigned(s, &c.NUM_DEVICE); break;
            case Option::MODE: {
                int32_t mode = int32_t(c.MODE);
                ReadDecimal(s, &mode);
                c.MODE = ModeSetting(mode);
                break;
            }
            case Option::AMPLIFICATION: {
                std::string_view t;
                if (s.NextToken(&t)) ParseReal(t, &c.AMPLIFICATION);
                break;
            }
            case Option::LATENCY: ReadUnsigned(s, &c.LATENCY); break;
            case Option::MIDIOUT_DELAY: ReadDelayList(s, c.MIDIOUT_DELAY, GConfig::kMidiOutPorts); break;
            case Option::INTERPOLATION: ReadWord(s, kInterpolationWords, &c.INTERPOLATION); break;
            case Option::PATTERN_CHANNELS: ReadWord(s, kPatternChannelWords, &c.PATTERN_CHANNELS); break;
            case Option::PATTERN_NUM_MODE: ReadWord(s, kPatternNumModeWords, &c.PATTERN_NUM_MODE); break;
            case Option::TICKS_PER_SEC_KEYB: ReadUnsigned(s, &c.TICKS_PER_SEC_KEYB); break;
            case Option::TICKS_PER_SEC_MOUSE: ReadUnsigned(s, &c.TICKS_PER_SEC_MOUSE); break;
            case Option::TICKS_DELAY_KEYB: ReadUnsigned(s, &c.TICKS_DELAY_KEYB); break;
            case Option::TICKS_DELAY_MOUSE: ReadUnsigned(s, &c.TICKS_DELAY_MOUSE); break;
            case Option::SAMPLERATE: ReadDecimal(s, &c.SAMPLERATE); break;
            case Option::FULLSCREEN_BITS: ReadWord(s, kFullscreenBitsWords, &c.FULLSCREEN_BITS); break;
            case Option::SKIN: {
                std::string_view v;
                if (s.NextValue(&v)) CopyText(c.SKIN, v);
                break;
            }
            case Option::MOUSE: ReadMouseList(s, c.MOUSE, GConfig::kMouseBindings); break;
            case Option::WAIT_TIME: ReadDecimal(s, &c.WAIT_TIME); break;
            case Option::MIDI_IN:
                ReadDecimal(s, &c.MIDI_IN);
                // Limits the result whatever the file held: 16 or -1 becomes device 0.
                if (c.MIDI_IN < 0 || c.MIDI_IN > 15) c.MIDI_IN = 0;
                break;
            case Option::Count: break;
        }
        return;
    }
    for (int d = 0; d < GConfig::kDirectoryCount; ++d) {
        if (name != kConfigDirectoryNames[d]) continue;
        std::string_view v;
        // Unlike SKIN, which keeps its text when the value is missing, a folder without a value
        // becomes empty.
        CopyText(c.DIRECTORY[d], s.NextValue(&v) ? v : std::string_view());
        return;
    }
    for (int b = 0; b < GConfig::kFlagCount; ++b) {
        if (name == kConfigFlagNames[b]) {
            // The presence of the line is the value; anything behind the name is not looked at.
            // Clearing is done by ReadConfigFile before the first line.
            c.flags |= 1u << b;
            return;
        }
    }
}

// Stores the low byte first whatever the machine's byte order: 0x12345678 becomes 78 56 34 12.
// GetU32 is the reverse.
void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t kKeyFileVersion = 1;
constexpr size_t kKeyRecordSize = 13;

}  // namespace

// MOUSE is set here because SetDefaults leaves it alone; resetting the options later therefore
// keeps the mouse bindings.
GConfig::GConfig() {
    MOUSE[0] = 1;
    MOUSE[1] = 2;
    MOUSE[2] = 0;
    MOUSE[3] = 3;
    SetDefaults();
}

void GConfig::SetDefaults() {
    // 0x606 is bits 1, 2, 9 and 10: HARDWARE_MOUSE, FULLSCREEN, AUTO_TUNE_SAMPLE and
    // SHOW_INSTR_COLORS.
    flags = kDefaultFlags;
    NUM_DEVICE = 0;
    MODE = ModeSetting::WaveOut;
    AMPLIFICATION = 0.8f;
    LATENCY = 100;
    MIDI_IN = 0;
    for (int32_t& d : MIDIOUT_DELAY) d = 0;
    INTERPOLATION = 1;
    PATTERN_CHANNELS = 5;
    PATTERN_NUM_MODE = 0;
    TICKS_PER_SEC_MOUSE = 25;
    TICKS_PER_SEC_KEYB = 25;
    TICKS_DELAY_MOUSE = 7;
    TICKS_DELAY_KEYB = 7;
    SAMPLERATE = 44100;
    std::memset(DIRECTORY, 0, sizeof DIRECTORY);
    std::memset(SKIN, 0, sizeof SKIN);
    FULLSCREEN_BITS = 2;
    WAIT_TIME = 10;
}

int GConfig::WriteConfigFile(const char* path) const {
    ReplaceFile out;
    FileStream* f = out.Open(path);
    if (!f) return 1;

    FilePrintf(f, "[ Orvel Rivuved Config file ]\n\n");
    FilePrintf(f, "If a line starts with # means that it's a config option. The config options are:\n\n");
    for (const auto& entry : kHeaderEntries) FilePrintf(f, "  %-26s%s\n", entry[0], entry[1]);
    FilePrintf(f, "  \n  \n[ Config Options ]\n\n");

    for (int b = 0; b < kFlagCount; ++b) {
        if (flags & (1u << b)) FilePrintf(f, "#%s \n", kConfigFlagNames[b]);
    }
    FilePrintf(f, "#NUM_DEVICE %i \n", NUM_DEVICE);
    FilePrintf(f, "#MODE %i \n", int32_t(MODE));
    char real[64];
    // to_chars ignores the locale, so ParseReal can read the text back; 0.8f gives 0.800000. The
    // largest float needs 39 digits before the point, so 63 characters are enough, and one is left
    // for the terminator.
    auto [end, ec] = std::to_chars(real, real + sizeof real - 1, double(AMPLIFICATION), std::chars_format::fixed, 6);
    *(ec == std::errc() ? end : real) = '\0';
    FilePrintf(f, "#AMPLIFICATION %s\n", real);
    FilePrintf(f, "#LATENCY %i \n", LATENCY);
    FilePrintf(f, "#MIDIOUT_DELAY ");
    for (int32_t d : MIDIOUT_DELAY) FilePrintf(f, "%i ", d);
    FilePrintf(f, "\n");
    FilePrintf(f, "#INTERPOLATION \"%s\" \n", WordOf(kInterpolationWords, INTERPOLATION, 1));
    FilePrintf(f, "#PATTERN_CHANNELS \"%s\" \n", WordOf(kPatternChannelWords, PATTERN_CHANNELS, 5));
    FilePrintf(f, "#PATTERN_NUM_MODE \"%s\" \n", WordOf(kPatternNumModeWords, PATTERN_NUM_MODE, 0));
    FilePrintf(f, "#TICKS_PER_SEC_KEYB %i \n", TICKS_PER_SEC_KEYB);
    FilePrintf(f, "#TICKS_PER_SEC_MOUSE %i \n", TICKS_PER_SEC_MOUSE);
    FilePrintf(f, "#TICKS_DELAY_KEYB %i \n", TICKS_DELAY_KEYB);
    FilePrintf(f, "#TICKS_DELAY_MOUSE %i \n", TICKS_DELAY_MOUSE);
    FilePrintf(f, "#SAMPLERATE %i \n", SAMPLERATE);
    for (int d = 0; d < kDirectoryCount; ++d) {
        FilePrintf(f, "#%s \"%.*s\" \n", kConfigDirectoryNames[d], kPathSize - 1, DIRECTORY[d]);
    }
    FilePrintf(f, "#FULLSCREEN_BITS \"%s\" \n", WordOf(kFullscreenBitsWords, FULLSCREEN_BITS, 2));
    FilePrintf(f, "#SKIN \"%.*s\" \n", kPathSize - 1, SKIN);
    FilePrintf(f, "#MOUSE %i %i %i %i \n", MOUSE[0], MOUSE[1], MOUSE[2], MOUSE[3]);
    FilePrintf(f, "#WAIT_TIME %i \n", WAIT_TIME);
    FilePrintf(f, "#MIDI_IN %i \n", MIDI_IN);

    return out.Commit() ? 0 : 1;
}

int GConfig::ReadConfigFile(const char* path) {
    FileStream* f = FileOpen(path, "rt");
    if (!f) return 1;
    // Flags that are off have no line in the file, so all start at 0. This comes after the open
    // check, so a missing file leaves them as they were.
    flags = 0;
    std::string line;
    while (ReadLine(f, &line)) ParseConfigLine(*this, line);
    FileClose(f);
    delete f;
    return 0;
}

int GConfig::WriteKeyFile(const char* path) const {
    ReplaceFile out;
    FileStream* f = out.Open(path);
    if (!f) return 1;
    uint8_t bytes[8 + kKeyRecordSize * kKeyCommandCount];
    PutU32(bytes, kKeyFileVersion);
    PutU32(bytes + 4, kKeyCommandCount);
    uint8_t* p = bytes + 8;
    for (int i = 0; i < kKeyCommandCount; ++i, p += kKeyRecordSize) {
        // The name and category are not stored; they come from the built-in table.
        const KeyCommand& k = *keyTable.Get(i);
        PutU32(p, uint32_t(i));
        PutU32(p + 4, k.key);
        p[8] = k.ctrl;
        p[9] = k.shift;
        p[10] = k.alt;
        p[11] = k.repeat;
        p[12] = k.editRepeat;
    }
    bool ok = FileWrite(bytes, sizeof bytes, 1, f) == 1;
    return out.Commit() && ok ? 0 : 1;
}

int GConfig::ReadKeyFile(const char* path) {
    FileStream* f = FileOpen(path, "rb");
    if (!f) return 1;
    uint8_t header[8];
    // A file shorter than the header leaves the table as it was and still returns 0.
    if (FileRead(header, sizeof header, 1, f) == 1) {
        uint32_t count = GetU32(header + 4);
        uint8_t r[kKeyRecordSize];
        // A short file stops at its last whole record.
        for (uint32_t i = 0; i < count && FileRead(r, sizeof r, 1, f) == 1; ++i) {
            // The number is compared as unsigned before the cast, so a value such as 0xFFFFFFFF
            // cannot turn into a negative index; -1 makes Get return null.
            KeyCommand* k = keyTable.Get(GetU32(r) < uint32_t(kKeyCommandCount) ? int(GetU32(r)) : -1);
            if (!k) {
                LogPrintf("Keyb.cfg: record for unknown command %u ignored\n", GetU32(r));
                continue;
            }
            k->key = GetU32(r + 4);
            k->ctrl = r[8];
            k->shift = r[9];
            k->alt = r[10];
            k->repeat = r[11];
            k->editRepeat = r[12];
        }
    }
    FileClose(f);
    delete f;
    return 0;
}

// If the key file fails, the text file has already been dealt with and is not rolled back.
int GConfig::SaveAll(const char* configPath, const char* keyPath) const {
    if (WriteConfigFile(configPath) != 0) return 1;
    return WriteKeyFile(keyPath) != 0 ? 1 : 0;
}

int GConfig::LoadAll(const char* configPath, const char* keyPath) {
    if (ReadConfigFile(configPath) != 0) return 1;
    return ReadKeyFile(keyPath) != 0 ? 1 : 0;
}

// A null name clears the skin; a string_view must not be built from null.
void GConfig::SetSkinName(const char* name) {
    CopyText(SKIN, name ? std::string_view(name) : std::string_view());
}

// False for a command number outside the table, since Get returns null there.
bool GConfig::IsRepeatCommand(int command) const {
    const KeyCommand* k = keyTable.Get(command);
    return k && k->repeat;
}

bool GConfig::IsEditRepeatCommand(int command) const {
    const KeyCommand* k = keyTable.Get(command);
    return k && k->editRepeat;
}
