// The text settings file: the default file byte for byte, write-then-read, and
// the reader's handling of odd and damaged lines.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "support/TestSupport.h"

namespace {

using rivtest::TempDir;

// The text goes out as raw bytes with no line end added, which the CR LF and missing-line-end
// cases depend on.
bool WriteText(const std::string& path, const std::string& text) {
    return rivtest::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> b = rivtest::ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// The file's help header, line by line.
const char* const kHeader =
    "[ Orvel Rivuved Config file ]\n"
    "\n"
    "If a line starts with # means that it's a config option. The config options are:\n"
    "\n"
    "  FORCE_TO_BLIT             Uses a blit from the backbuffer to the frontbuffer. Else a flip operation is used when posible (fullscreen)\n"
    "  HARDWARE_MOUSE            Hardware mouse is used. Else a software emulation.\n"
    "  FULLSCREEN                Sets videomode in fullscreen.\n"
    "  LOADGFX_AT_INIT           Load all the graphics at init. Else the graphic resources are loaded when needed.\n"
    "  MULTICHANNEL_RECORD       Multichannel record\n"
    "  MULTICHANNEL_EDIT         Multichannel edit\n"
    "  RECORD_VELOCITY           Record MIDI IN velocity\n"
    "  RECORD_NOTEOFFS           Record Noteoffs\n"
    "  RECORD_TRANSPOSE          Record transpose\n"
    "  AUTO_TUNE_SAMPLE          Auto tune samples in C-4 notes when a sample is loaded in a empty sample slot\n"
    "  NUM_DEVICE                Number of Sound Device\n"
    "  MODE                      Sound Output mode (DirectSound,WaveOut,ASIO,etc). This is platform dependent.\n"
    "  AMPLIFICATION             Hardware output Amplification (floating point value)\n"
    "  LATENCY                   Latency in ms\n"
    "  MIDIOUT_DELAY             Midi out delay in ms (16 values)\n"
    "  INTERPOLATION             Type of interpolation. Values are: NONE, LINEAR or CUBIC\n"
    "  PATTERN_CHANNELS          Number of visible channels per pattern. Values are: 4, 8, 16, 24, 32 or AUTO\n"
    "  PATTERN_NUM_MODE          HEX or DEC\n"
    "  TICKS_PER_SEC_KEYB        Keyboard repeat ticks per second\n"
    "  TICKS_PER_SEC_MOUSE       Mouse repeat ticks per second \n"
    "  TICKS_DELAY_KEYB          Keyboard ticks of delay to repeat\n"
    "  TICKS_DELAY_MOUSE         Mouse ticks of delay to repeat\n"
    "  SAMPLERATE                SampleRate\n"
    "  DIRECTORY_MODULE          Default directory for the Module files\n"
    "  DIRECTORY_INSTRUMENT      Default directory for the Instrument files\n"
    "  DIRECTORY_SAMPLE          Default directory for the Sample files\n"
    "  DIRECTORY_SYNTH           Default directory for the Synth files\n"
    "  DIRECTORY_FX              Default directory for the FX files\n"
    "  DIRECTORY_VISUAL          Default directory for the Visual files\n"
    "  DIRECTORY_GAME            Default directory for the Game files\n"
    "  FULLSCREEN_BITS           Bits per pixel in fullscreen mode\n"
    "  SKIN                      Skin filename (the skin file must be in the \\Skins directory)\n"
    "  MOUSE                     Mouse configuration\n"
    "  WAIT_TIME                 Wait time between interface frames update (ms)\n"
    "  MIDI_IN                   Midi in device number\n"
    "  \n"
    "  \n"
    "[ Config Options ]\n"
    "\n"
    ;

// The option part written for the default settings.
const char* const kDefaultOptions =
    "#HARDWARE_MOUSE \n"
    "#FULLSCREEN \n"
    "#AUTO_TUNE_SAMPLE \n"
    "#SHOW_INSTR_COLORS \n"
    "#NUM_DEVICE 0 \n"
    "#MODE 2 \n"
    "#AMPLIFICATION 0.800000\n"
    "#LATENCY 100 \n"
    "#MIDIOUT_DELAY 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
    "#INTERPOLATION \"LINEAR\" \n"
    "#PATTERN_CHANNELS \"AUTO\" \n"
    "#PATTERN_NUM_MODE \"DEC\" \n"
    "#TICKS_PER_SEC_KEYB 25 \n"
    "#TICKS_PER_SEC_MOUSE 25 \n"
    "#TICKS_DELAY_KEYB 7 \n"
    "#TICKS_DELAY_MOUSE 7 \n"
    "#SAMPLERATE 44100 \n"
    "#DIRECTORY_MODULE \"\" \n"
    "#DIRECTORY_INSTRUMENT \"\" \n"
    "#DIRECTORY_SAMPLE \"\" \n"
    "#DIRECTORY_SYNTH \"\" \n"
    "#DIRECTORY_FX \"\" \n"
    "#DIRECTORY_VISUAL \"\" \n"
    "#DIRECTORY_GAME \"\" \n"
    "#FULLSCREEN_BITS \"32\" \n"
    "#SKIN \"\" \n"
    "#MOUSE 1 2 0 3 \n"
    "#WAIT_TIME 10 \n"
    "#MIDI_IN 0 \n";

// The checks are EXPECTs, so one run lists each difference, and the array checks add the index. A
// setting left out here could get lost in a round trip unnoticed, so a new field needs a line.
void ExpectSameOptions(const GConfig& a, const GConfig& b) {
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.NUM_DEVICE, b.NUM_DEVICE);
    EXPECT_EQ(a.MODE, b.MODE);
    // The file holds six decimals, so the value is compared as a float within a few units in the
    // last place: 0.8 is written as 0.800000.
    EXPECT_FLOAT_EQ(a.AMPLIFICATION, b.AMPLIFICATION);
    EXPECT_EQ(a.LATENCY, b.LATENCY);
    EXPECT_EQ(a.MIDI_IN, b.MIDI_IN);
    for (int i = 0; i < GConfig::kMidiOutPorts; ++i) EXPECT_EQ(a.MIDIOUT_DELAY[i], b.MIDIOUT_DELAY[i]) << i;
    EXPECT_EQ(a.INTERPOLATION, b.INTERPOLATION);
    EXPECT_EQ(a.PATTERN_CHANNELS, b.PATTERN_CHANNELS);
    EXPECT_EQ(a.PATTERN_NUM_MODE, b.PATTERN_NUM_MODE);
    EXPECT_EQ(a.TICKS_PER_SEC_MOUSE, b.TICKS_PER_SEC_MOUSE);
    EXPECT_EQ(a.TICKS_PER_SEC_KEYB, b.TICKS_PER_SEC_KEYB);
    EXPECT_EQ(a.TICKS_DELAY_MOUSE, b.TICKS_DELAY_MOUSE);
    EXPECT_EQ(a.TICKS_DELAY_KEYB, b.TICKS_DELAY_KEYB);
    EXPECT_EQ(a.SAMPLERATE, b.SAMPLERATE);
    for (int d = 0; d < GConfig::kDirectoryCount; ++d) EXPECT_STREQ(a.DIRECTORY[d], b.DIRECTORY[d]) << d;
    EXPECT_STREQ(a.SKIN, b.SKIN);
    EXPECT_EQ(a.FULLSCREEN_BITS, b.FULLSCREEN_BITS);
    for (int i = 0; i < GConfig::kMouseBindings; ++i) EXPECT_EQ(a.MOUSE[i], b.MOUSE[i]) << i;
    EXPECT_EQ(a.WAIT_TIME, b.WAIT_TIME);
}

TEST(ConfigFile, DefaultsAreThoseOfTheSettingsTable) {
    GConfig c;
    // 0x606 is 0x400 + 0x200 + 0x4 + 0x2: four bits, matching the four flag lines at the top of
    // kDefaultOptions.
    EXPECT_EQ(c.flags, 0x606u);
    EXPECT_TRUE(c.HasFlag(GConfig::HARDWARE_MOUSE));
    EXPECT_TRUE(c.HasFlag(GConfig::FULLSCREEN));
    EXPECT_TRUE(c.HasFlag(GConfig::AUTO_TUNE_SAMPLE));
    EXPECT_TRUE(c.HasFlag(GConfig::SHOW_INSTR_COLORS));
    EXPECT_FALSE(c.HasFlag(GConfig::FORCE_TO_BLIT));
    EXPECT_EQ(c.NUM_DEVICE, 0);
    EXPECT_EQ(c.MODE, ModeSetting::WaveOut);
    EXPECT_FLOAT_EQ(c.AMPLIFICATION, 0.8f);
    EXPECT_EQ(c.LATENCY, 100);
    EXPECT_EQ(c.MIDI_IN, 0);
    // Settings written as words are held as list positions: 1 here is LINEAR in the default file,
    // 5 is AUTO, 0 is DEC, and a FULLSCREEN_BITS of 2 is "32".
    EXPECT_EQ(c.INTERPOLATION, 1);
    EXPECT_EQ(c.PATTERN_CHANNELS, 5);
    EXPECT_EQ(c.PATTERN_NUM_MODE, 0);
    EXPECT_EQ(c.TICKS_PER_SEC_MOUSE, 25);
    EXPECT_EQ(c.TICKS_PER_SEC_KEYB, 25);
    EXPECT_EQ(c.TICKS_DELAY_MOUSE, 7);
    EXPECT_EQ(c.TICKS_DELAY_KEYB, 7);
    EXPECT_EQ(c.SAMPLERATE, 44100);
    EXPECT_EQ(c.FULLSCREEN_BITS, 2);
    EXPECT_EQ(c.WAIT_TIME, 10);
    EXPECT_EQ(std::vector<int32_t>(c.MOUSE, c.MOUSE + 4), (std::vector<int32_t>{1, 2, 0, 3}));

    // SetDefaults leaves the mouse bindings alone.
    c.MOUSE[0] = 3;
    // The sample rate is changed as well to show that SetDefaults did reset something; the
    // unchanged mouse binding alone would also pass if the call did nothing.
    c.SAMPLERATE = 8000;
    c.SetDefaults();
    EXPECT_EQ(c.MOUSE[0], 3);
    EXPECT_EQ(c.SAMPLERATE, 44100);
}

TEST(ConfigFile, DefaultFileIsByteExact) {
    TempDir dir;
    GConfig c;
    ASSERT_EQ(c.WriteConfigFile(dir.file("Orvel.cfg").c_str()), 0);
    EXPECT_EQ(ReadText(dir.file("Orvel.cfg")), std::string(kHeader) + kDefaultOptions);
}

TEST(ConfigFile, FlagLinesFollowTheBitsInOrder) {
    TempDir dir;
    GConfig c;
    // The order of the names here has no effect on the value; the file must list FORCE_TO_BLIT
    // first and SHOW_INSTR_COLORS last.
    c.flags = GConfig::SHOW_INSTR_COLORS | GConfig::FORCE_TO_BLIT | GConfig::RECORD_NOTEOFFS;
    ASSERT_EQ(c.WriteConfigFile(dir.file("Orvel.cfg").c_str()), 0);
    std::string text = ReadText(dir.file("Orvel.cfg"));
    // Drops the header so that the option part starts at position 0; substr throws if the file is
    // shorter than the header.
    std::string options = text.substr(std::strlen(kHeader));
    // rfind from position 0 can match only there, which makes it a starts-with test. Ending the
    // expected text with the NUM_DEVICE line also shows that no further flag line comes in
    // between.
    EXPECT_EQ(options.rfind("#FORCE_TO_BLIT \n#RECORD_NOTEOFFS \n#SHOW_INSTR_COLORS \n#NUM_DEVICE 0 \n", 0), 0u)
        << options;
}

TEST(ConfigFile, WriteThenReadGivesTheSameSettings) {
    TempDir dir;
    const std::string path = dir.file("Orvel.cfg");
    {
        GConfig defaults, back;
        // A fresh GConfig already holds the defaults, so two fields are spoiled first; the
        // comparison then fails unless the read restores them.
        back.SAMPLERATE = 1;
        back.flags = 0;
        ASSERT_EQ(defaults.WriteConfigFile(path.c_str()), 0);
        ASSERT_EQ(back.ReadConfigFile(path.c_str()), 0);
        ExpectSameOptions(defaults, back);
    }
    // The second round gives each compared field a value other than its default, so a field that
    // is not written or not read back shows up against the fresh object.
    GConfig c;
    c.flags = 0x7FF;
    c.NUM_DEVICE = 3;
    c.MODE = ModeSetting::Asio;
    c.AMPLIFICATION = 1.25f;
    c.LATENCY = 250;
    c.MIDI_IN = 15;
    // Runs from -3 for port 0 over 4 and 11 up to 102 for port 15, so a lost sign or swapped ports
    // would show.
    for (int i = 0; i < GConfig::kMidiOutPorts; ++i) c.MIDIOUT_DELAY[i] = i * 7 - 3;
    c.INTERPOLATION = 2;
    c.PATTERN_CHANNELS = 3;
    c.PATTERN_NUM_MODE = 1;
    c.TICKS_PER_SEC_MOUSE = 30;
    c.TICKS_PER_SEC_KEYB = 40;
    c.TICKS_DELAY_MOUSE = 3;
    c.TICKS_DELAY_KEYB = 9;
    c.SAMPLERATE = 48000;
    for (int d = 0; d < GConfig::kDirectoryCount; ++d) {
        // The blanks test the quoting, and the number at the end tells the folders apart, so two
        // swapped options fail.
        std::snprintf(c.DIRECTORY[d], GConfig::kPathSize, "/home/user/My Music/folder %d", d);
    }
    c.SetSkinName("Dark Blue.ovs");
    c.FULLSCREEN_BITS = 0;
    c.MOUSE[0] = 3;
    c.MOUSE[1] = 0;
    c.MOUSE[2] = 2;
    c.MOUSE[3] = 1;
    c.WAIT_TIME = 0;
    ASSERT_EQ(c.WriteConfigFile(path.c_str()), 0);
    GConfig back;
    ASSERT_EQ(back.ReadConfigFile(path.c_str()), 0);
    ExpectSameOptions(c, back);
}

TEST(ConfigFile, MissingFileFailsAndChangesNothing) {
    TempDir dir;
    GConfig c;
    EXPECT_EQ(c.ReadConfigFile(dir.file("none.cfg").c_str()), 1);
    // Reading an existing but empty file clears the flags, so unchanged flags show that a missing
    // file is noticed before they are reset.
    EXPECT_EQ(c.flags, 0x606u);
    EXPECT_EQ(c.WriteConfigFile(dir.file("no/such/folder/Orvel.cfg").c_str()), 1);
}

// One row of the parser table: what names the case in a failure, text is the complete file, and
// check looks at the settings after the read. check is a std::function because one of the lambdas
// captures longFolder.
struct ParseCase {
    const char* what;
    std::string text;
    std::function<void(const GConfig&)> check;
};

// Each case is read into a new GConfig, so a setting its text does not name must keep its
// constructor value; the exceptions are the flags, which a read clears, and the skin, which the
// loop presets. The read must return 0 for each case: damaged lines are not a failure.
TEST(ConfigFile, ParseCases) {
    const std::string longFolder(1500, 'f');
    const std::vector<ParseCase> cases = {
        {"no flag lines clear every flag", "#SAMPLERATE 44100 \n",
         [](const GConfig& c) { EXPECT_EQ(c.flags, 0u); }},
        {"empty file keeps everything but the flags", "",
         [](const GConfig& c) {
             // Flags are rebuilt from the lines found, starting at 0, while other settings keep
             // their values when no line names them.
             EXPECT_EQ(c.flags, 0u);
             EXPECT_EQ(c.SAMPLERATE, 44100);
             EXPECT_EQ(c.LATENCY, 100);
         }},
        {"flag names set their bits, with or without a trailing blank", "#FULLSCREEN\n#RECORD_VELOCITY \n",
         [](const GConfig& c) { EXPECT_EQ(c.flags, GConfig::FULLSCREEN | GConfig::RECORD_VELOCITY); }},
        {"a FLAGS line with a number is ignored", "#FLAGS 1543 \n",
         [](const GConfig& c) { EXPECT_EQ(c.flags, 0u); }},
        {"names are case sensitive", "#samplerate 22050 \n#Fullscreen \n",
         [](const GConfig& c) {
             EXPECT_EQ(c.SAMPLERATE, 44100);
             EXPECT_EQ(c.flags, 0u);
         }},
        {"lines without # are skipped", "SAMPLERATE 22050\n  [ Config Options ]\n",
         [](const GConfig& c) { EXPECT_EQ(c.SAMPLERATE, 44100); }},
        {"blanks before the # are allowed", "   #SAMPLERATE 22050\n",
         [](const GConfig& c) { EXPECT_EQ(c.SAMPLERATE, 22050); }},
        {"tabs separate tokens", "#SAMPLERATE\t32000\n",
         [](const GConfig& c) { EXPECT_EQ(c.SAMPLERATE, 32000); }},
        {"unsigned options take C base prefixes", "#LATENCY 0x20 \n#NUM_DEVICE 010 \n#TICKS_DELAY_KEYB 12 \n",
         [](const GConfig& c) {
             // As in C: 0x20 is 2 * 16 = 32, 010 is octal and gives 8, and 12 stays decimal.
             EXPECT_EQ(c.LATENCY, 32);
             EXPECT_EQ(c.NUM_DEVICE, 8);
             EXPECT_EQ(c.TICKS_DELAY_KEYB, 12);
         }},
        {"decimal options read hexadecimal text as its leading 0", "#WAIT_TIME 0x20 \n",
         [](const GConfig& c) { EXPECT_EQ(c.WAIT_TIME, 0); }},
        {"MIDI_IN out of 0..15 becomes 0", "#MIDI_IN 16 \n",
         [](const GConfig& c) { EXPECT_EQ(c.MIDI_IN, 0); }},
        {"negative MIDI_IN becomes 0", "#MIDI_IN -3 \n",
         [](const GConfig& c) { EXPECT_EQ(c.MIDI_IN, 0); }},
        {"MIDI_IN in range is kept", "#MIDI_IN 7 \n",
         [](const GConfig& c) { EXPECT_EQ(c.MIDI_IN, 7); }},
        {"an unknown interpolation word changes nothing", "#INTERPOLATION \"SPLINE\" \n",
         [](const GConfig& c) { EXPECT_EQ(c.INTERPOLATION, 1); }},
        {"words are matched quoted or not", "#INTERPOLATION CUBIC\n#PATTERN_CHANNELS \"24\" \n#PATTERN_NUM_MODE \"HEX\"\n#FULLSCREEN_BITS \"24\" \n",
         [](const GConfig& c) {
             // The numbers are positions in each option's own word list, so the same word 24 gives
             // 3 for the channels (after 4, 8 and 16) and 1 for the bits.
             EXPECT_EQ(c.INTERPOLATION, 2);
             EXPECT_EQ(c.PATTERN_CHANNELS, 3);
             EXPECT_EQ(c.PATTERN_NUM_MODE, 1);
             EXPECT_EQ(c.FULLSCREEN_BITS, 1);
         }},
        {"words are case sensitive", "#INTERPOLATION \"cubic\" \n",
         [](const GConfig& c) { EXPECT_EQ(c.INTERPOLATION, 1); }},
        {"a short MOUSE list fills the rest with -1", "#MOUSE 2 1\n",
         [](const GConfig& c) { EXPECT_EQ(std::vector<int32_t>(c.MOUSE, c.MOUSE + 4), (std::vector<int32_t>{2, 1, -1, -1})); }},
        {"a short MIDIOUT_DELAY list keeps the later delays", "#MIDIOUT_DELAY 5 6 7\n",
         [](const GConfig& c) {
             EXPECT_EQ(c.MIDIOUT_DELAY[0], 5);
             EXPECT_EQ(c.MIDIOUT_DELAY[2], 7);
             // Three numbers fill ports 0 to 2; the others stay at the default 0, where a short
             // MOUSE list puts -1 instead.
             for (int i = 3; i < 16; ++i) EXPECT_EQ(c.MIDIOUT_DELAY[i], 0) << i;
         }},
        {"a quoted folder keeps its blanks", "#DIRECTORY_SAMPLE \"C:/My Samples/Drum Kits\" \n",
         [](const GConfig& c) { EXPECT_STREQ(c.DIRECTORY[GConfig::DIRECTORY_SAMPLE], "C:/My Samples/Drum Kits"); }},
        {"an unquoted folder is one token", "#DIRECTORY_FX /usr/lib/fx more\n",
         [](const GConfig& c) { EXPECT_STREQ(c.DIRECTORY[GConfig::DIRECTORY_FX], "/usr/lib/fx"); }},
        {"an open quote runs to the end of the line", "#SKIN \"My Skin.ovs\n",
         [](const GConfig& c) { EXPECT_STREQ(c.SKIN, "My Skin.ovs"); }},
        {"a folder without value becomes empty, a skin without value stays",
         "#DIRECTORY_MODULE\n#SKIN\n",
         [](const GConfig& c) {
             EXPECT_STREQ(c.DIRECTORY[GConfig::DIRECTORY_MODULE], "");
             // The loop sets this name before the read, so finding it again means that the empty
             // option did not touch it.
             EXPECT_STREQ(c.SKIN, "Before.ovs");
         }},
        {"missing numbers keep their settings",
         "#SAMPLERATE\n#MODE \n#AMPLIFICATION\n#LATENCY \n#WAIT_TIME\n#TICKS_PER_SEC_KEYB\n#MIDI_IN\n",
         [](const GConfig& c) {
             EXPECT_EQ(c.SAMPLERATE, 44100);
             EXPECT_EQ(c.MODE, ModeSetting::WaveOut);
             EXPECT_FLOAT_EQ(c.AMPLIFICATION, 0.8f);
             EXPECT_EQ(c.LATENCY, 100);
             EXPECT_EQ(c.WAIT_TIME, 10);
             EXPECT_EQ(c.TICKS_PER_SEC_KEYB, 25);
             EXPECT_EQ(c.MIDI_IN, 0);
         }},
        {"numbers that are not numbers keep their settings",
         "#SAMPLERATE fast\n#AMPLIFICATION nan\n#LATENCY -5\n#MODE 99999999999\n#NUM_DEVICE 0xFFFFFFFF\n",
         [](const GConfig& c) {
             // The texts fail in different ways: fast has no digits, nan is a word strtod would
             // accept, -5 has a sign where LATENCY is unsigned, 99999999999 is beyond 32 bits, and
             // 0xFFFFFFFF (4294967295) is beyond the largest signed 32-bit value, 2147483647.
             EXPECT_EQ(c.SAMPLERATE, 44100);
             EXPECT_FLOAT_EQ(c.AMPLIFICATION, 0.8f);
             EXPECT_EQ(c.LATENCY, 100);
             EXPECT_EQ(c.MODE, ModeSetting::WaveOut);
             EXPECT_EQ(c.NUM_DEVICE, 0);
         }},
        {"a MODE outside the known outputs is kept as read", "#MODE 7\n",
         [](const GConfig& c) { EXPECT_EQ(int32_t(c.MODE), 7); }},
        {"reals and signed decimals", "#AMPLIFICATION 1.5\n#MODE -1\n",
         [](const GConfig& c) {
             EXPECT_FLOAT_EQ(c.AMPLIFICATION, 1.5f);
             // MODE is signed and not limited to the named outputs, so -1 stays, unlike the -5 for
             // LATENCY above.
             EXPECT_EQ(int32_t(c.MODE), -1);
         }},
        {"CR LF line ends", "#FULLSCREEN\r\n#SAMPLERATE 48000\r\n#SKIN \"a b.ovs\"\r\n#PATTERN_NUM_MODE HEX\r\n#MOUSE 3 2 1 0\r\n",
         [](const GConfig& c) {
             // A CR left on the line would become part of the word, and FULLSCREEN or HEX would no
             // longer match.
             EXPECT_EQ(c.flags, GConfig::FULLSCREEN);
             EXPECT_EQ(c.SAMPLERATE, 48000);
             EXPECT_STREQ(c.SKIN, "a b.ovs");
             EXPECT_EQ(c.PATTERN_NUM_MODE, 1);
             EXPECT_EQ(c.MOUSE[3], 0);
         }},
        {"the last line may lack its line end", "#HARDWARE_MOUSE\n#SAMPLERATE 22050",
         [](const GConfig& c) {
             EXPECT_EQ(c.flags, GConfig::HARDWARE_MOUSE);
             EXPECT_EQ(c.SAMPLERATE, 22050);
         }},
        {"a file cut inside a name stops cleanly", "#SAMPLERATE 22050\n#WAIT_TI",
         [](const GConfig& c) {
             EXPECT_EQ(c.SAMPLERATE, 22050);
             EXPECT_EQ(c.WAIT_TIME, 10);
         }},
        {"a long folder is cut to the setting's size and the next line still reads",
         "#DIRECTORY_GAME \"" + longFolder + "\" \n#SAMPLERATE 32000\n",
         [&](const GConfig& c) {
             // The setting keeps the first kPathSize - 1 characters, which leaves one place for
             // the closing zero.
             EXPECT_EQ(std::string(c.DIRECTORY[GConfig::DIRECTORY_GAME]), longFolder.substr(0, GConfig::kPathSize - 1));
             EXPECT_EQ(c.SAMPLERATE, 32000);
         }},
        {"the tail of a long line is not read as a line of its own",
         std::string(1023, 'x') + "#SAMPLERATE 8000\n#FULLSCREEN\n",
         [](const GConfig& c) {
             // 1023 characters are what fgets puts into a 1024-byte buffer, so a reader that took
             // each buffer as a line would next see #SAMPLERATE 8000 and set it. The whole line
             // must be skipped instead.
             EXPECT_EQ(c.SAMPLERATE, 44100);
             EXPECT_EQ(c.flags, GConfig::FULLSCREEN);
         }},
    };
    for (const ParseCase& pc : cases) {
        SCOPED_TRACE(pc.what);
        TempDir dir;
        ASSERT_TRUE(WriteText(dir.file("Orvel.cfg"), pc.text));
        GConfig c;
        c.SetSkinName("Before.ovs");
        // An ASSERT here ends the whole test, so later cases do not run; a failed EXPECT in check
        // lets the loop go on.
        ASSERT_EQ(c.ReadConfigFile(dir.file("Orvel.cfg").c_str()), 0);
        pc.check(c);
    }
}

TEST(ConfigFile, WordsOutOfRangeAreWrittenAsTheirDefaults) {
    TempDir dir;
    GConfig c;
    // Each value is outside its word list: the known positions end at 2 for the interpolation, 5
    // for the channels, 1 for the number mode and 2 for the bits, and -1 lies below the start.
    c.INTERPOLATION = 9;
    c.PATTERN_CHANNELS = -1;
    c.PATTERN_NUM_MODE = 2;
    c.FULLSCREEN_BITS = 3;
    ASSERT_EQ(c.WriteConfigFile(dir.file("Orvel.cfg").c_str()), 0);
    GConfig defaults;
    ASSERT_EQ(defaults.WriteConfigFile(dir.file("Default.cfg").c_str()), 0);
    // The writer must put the default word for a bad position, so both files come out equal byte
    // for byte.
    EXPECT_EQ(ReadText(dir.file("Orvel.cfg")), ReadText(dir.file("Default.cfg")));
}

// A write that fails half-way (here: the file-size limit, which holds for root
// too) reports failure and leaves the settings that were there before.
TEST(ConfigFile, AFailedSaveKeepsThePreviousFiles) {
    TempDir dir;
    const std::string cfg = dir.file("Orvel.cfg"), keys = dir.file("Keyb.cfg");
    ASSERT_TRUE(WriteText(cfg, "#SAMPLERATE 22050\n"));
    ASSERT_TRUE(WriteText(keys, "old keys"));
    // The file-size limit holds for a whole process, and an unprivileged one cannot raise a
    // lowered hard limit again, so it is set in a child and the test process keeps its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills the process at the limit; once ignored, write fails with EFBIG
        // and the writer can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes is less than the help header alone, so the settings cannot be written in full.
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        GConfig c;
        int cfgResult = c.WriteConfigFile(cfg.c_str());
        int keyResult = c.WriteKeyFile(keys.c_str());
        // _exit skips destructors and exit handlers, so the child does not clean up the dir it
        // shares with the parent. The result travels as the exit status, since a failed EXPECT in
        // the child would not reach the parent.
        _exit(cfgResult == 1 && keyResult == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both writes must report failure";
    // The child has ended by now, and both files must still hold the old text; a writer that
    // truncated its target first would leave a cut file here.
    EXPECT_EQ(ReadText(cfg), "#SAMPLERATE 22050\n");
    EXPECT_EQ(ReadText(keys), "old keys");
}

}  // namespace
