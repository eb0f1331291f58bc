// The engine classes: the script's own player on the silent driver, songs,
// patterns, samples and instruments with their ranges, and who owns what.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>

#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "script/ScriptTestHelpers.h"

namespace {
// Arrays made with new (std::nothrow) above this many bytes are refused, as
// when the memory left cannot hold them.
std::atomic<size_t> g_refuseArraysAbove{SIZE_MAX};
}  // namespace

// This replaces the nothrow array new for the whole test program, not just for this class. The
// limit starts at SIZE_MAX, which no size exceeds, so nothing is refused until a test lowers it. A
// size equal to the limit is still served.
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    if (size > g_refuseArraysAbove.load()) return nullptr;
    // The function is noexcept, so a bad_alloc that got out would end the program; it becomes the
    // null that nothrow callers expect. The memory comes from the ordinary array new, so the
    // ordinary delete[] matches it.
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using rivtest::ScriptHostTest;

// Start() starts the script's player on the silent driver; Keep() keeps the
// script (and so its player) loaded after the run.
const char* kInitNoSound = R"(
function Keep() ovApp:RegisterScript("keep", ovScript) end
function Start()
  local o = OVDictionary()
  o:Set("OutputMode", "NoSound")
  return ovPlayer:Init(o)
end
)";

class EngineClassesTest : public ScriptHostTest {
protected:
    // The check comes after the base TearDown, because a script registered by Keep holds its
    // player until the host lets go of it. It runs for each test of the class.
    void TearDown() override {
        ScriptHostTest::TearDown();
        EXPECT_EQ(m_pSndPlayer, nullptr) << "the last OVPlayer takes its player along";
    }
    // rfind with position 0 looks at the start of the text alone, so a text that a script logs
    // with the same words is not counted unless it begins with WARNING.
    size_t Warnings(const std::string& part) const {
        return size_t(std::count_if(log.texts.begin(), log.texts.end(), [&](const std::string& t) {
            return t.rfind("WARNING", 0) == 0 && t.find(part) != t.npos;
        }));
    }
};

// The second Init is refused because a player already runs; after End the same call succeeds.
TEST_F(EngineClassesTest, InitEndAndInitAgain) {
    EXPECT_TRUE(Run(std::string(kInitNoSound) + R"(
function Main()
  ovDebug:ODS("first " .. ovBinUtils:ToString(Start()))
  ovDebug:ODS("second " .. ovBinUtils:ToString(Start()))
  ovPlayer:End()
  ovDebug:ODS("again " .. ovBinUtils:ToString(Start()))
end)"));
    EXPECT_TRUE(log.Has("first true"));
    EXPECT_TRUE(log.Has("second false"));
    EXPECT_TRUE(log.HasPart("Sound Player is running, can't init. Use ovPlayer:End() function"));
    EXPECT_TRUE(log.Has("again true"));
}

TEST_F(EngineClassesTest, OutputModes) {
    struct Case {
        const char* options;
        const char* warning;
    };
    // Nil options count as a mode with an empty name, and so give another warning than a
    // dictionary without the key. Each case must warn once and answer false, while the script
    // itself goes on.
    const Case cases[] = {
        {"local o = OVDictionary() o:Set('OutputMode', 'ASIO')", "OutputMode (ASIO) not supported"},
        {"local o = nil", "OutputMode () not supported"},
        {"local o = OVArray(OV_UBYTE, 1)", "First parameter must be a OVDictionary"},
        {"local o = OVDictionary()", "OutputMode not specified"},
    };
    for (const Case& c : cases) {
        log.texts.clear();
        EXPECT_TRUE(Run(std::string("function Main() ") + c.options +
                        " ovDebug:ODS(ovBinUtils:ToString(ovPlayer:Init(o))) end")) << c.options;
        EXPECT_TRUE(log.Has("false")) << c.options;
        EXPECT_EQ(Warnings(c.warning), 1u) << c.options;
    }
    // Init's result is not checked here, so the loop also passes where a sound device does not
    // open; what counts is that the three names are known.
    for (const char* mode : {"NoSound", "WaveOut", "DirectSound"}) {
        log.texts.clear();
        EXPECT_TRUE(Run(std::string("function Main() local o = OVDictionary() o:Set('OutputMode', '") + mode +
                        "') ovPlayer:Init(o) ovPlayer:End() end"));
        EXPECT_EQ(Warnings("not supported"), 0u) << mode;
    }
}

// The script makes eighteen ovPlayer calls and sixteen warnings are expected, so two of the calls
// do not give this one. The total doesn't say which; a call added here raises the count if it
// warns.
TEST_F(EngineClassesTest, EveryMethodWarnsBeforeInit) {
    EXPECT_TRUE(Run(R"(
function Main()
  local s = OVSong()
  ovPlayer:EnumOuputModes() ovPlayer:GetOutputModeInfo()
  ovPlayer:End() ovPlayer:LoadSong("x") ovPlayer:SaveSong("x") ovPlayer:SetCurrentSong(s)
  ovPlayer:GetCurrentSong() ovPlayer:PlaySong("Song") ovPlayer:StopSong() ovPlayer:GetPlayMode()
  ovPlayer:GetCurrentPlayPos() ovPlayer:SetPatternListPos(0) ovPlayer:SetPlayPosRow(0)
  ovPlayer:SetAction("SongPos", "a") ovPlayer:GetOutputData(0) ovPlayer:GetChannelData(0)
  ovPlayer:SetChannelMuted(0, true) ovPlayer:GetChannelMuted(0)
end)"));
    EXPECT_EQ(Warnings("Sound player must be initialized before use it"), 16u);
}

// Channel index 63 is the last valid one, and output 32 and channel -1 lie just outside. Nothing
// plays, so the sum over both arrays is 0. The array out still has its 256 elements after End, so
// it does not depend on the player.
TEST_F(EngineClassesTest, TapsAndChannelChecks) {
    EXPECT_TRUE(Run(std::string(kInitNoSound) + R"(
function Main()
  Start()
  local out = ovPlayer:GetOutputData(1)
  local ch = ovPlayer:GetChannelData(63)
  local sum = 0
  for i = 0, 255 do sum = sum + math.abs(out:Get(i)) + math.abs(ch:Get(i)) end
  ovDebug:ODS("taps " .. out:GetSize() .. " " .. ch:GetSize() .. " " .. sum)
  ovPlayer:GetOutputData(32)
  ovPlayer:GetChannelData(-1)
  ovPlayer:SetChannelMuted(3, true)
  ovDebug:ODS("muted " .. ovBinUtils:ToString(ovPlayer:GetChannelMuted(3)))
  ovPlayer:SetAction("SongTempo", "x")
  ovPlayer:SetPatternListPos(5)
  ovPlayer:SetPlayPosRow(64)
  ovPlayer:End()
  ovDebug:ODS("kept " .. out:GetSize())
end)"));
    EXPECT_TRUE(log.Has("taps 256 256 0"));
    EXPECT_TRUE(log.Has("muted true"));
    EXPECT_TRUE(log.Has("kept 256"));
    for (const char* w : {"Output index(32) must be lower than 32", "Sound Channel index(-1) must be lower than 64",
                          "Sound Player (SongTempo) message is not a valid one", "Pattern List Position(5) out of range",
                          "PlayPosRow(64) out of range"}) {
        EXPECT_EQ(Warnings(w), 1u) << w;
    }
}

// 255.9 is cut to 255 and accepted. An odd channel count rounds up, 5 to 6 and 63 to 64.
// Shortening the list to 2 pulls the restart position from 3 back to 1, the last valid one. A list
// index past the length reads as -1. Cell calls take the channel first, then the row; a read
// outside the pattern answers 129 for a note and 0 for an instrument.
TEST_F(EngineClassesTest, SongRanges) {
    EXPECT_TRUE(Run(R"(
function Main()
  local s = OVSong()
  s:SetBPM(31) s:SetBPM(256) s:SetBPM(255.9)
  ovDebug:ODS("bpm " .. s:GetBPM() .. " tempo " .. s:GetTempo() .. " channels " .. s:GetNumChannels())
  s:SetBPM(32) s:SetTempo(32) s:SetTempo(0)
  s:SetNumChannels(5) ovDebug:ODS("ch " .. s:GetNumChannels())
  s:SetNumChannels(63) ovDebug:ODS("ch " .. s:GetNumChannels())
  s:SetNumChannels(65) s:SetNumChannels(0)
  s:SetPatternPosLenght(4) s:SetPatternPosRestart(3) s:SetPatternPosLenght(2)
  ovDebug:ODS("restart " .. s:GetPatternPosRestart())
  s:SetPatternPosLenght(256) s:SetPatternPosRestart(255) s:SetPatternPosRestart(2)
  ovDebug:ODS("index " .. s:GetPatternPosIndex(300) .. " " .. s:GetPatternPosIndex(1) .. " " .. s:GetPatternPosIndex(5))
  s:SetPatternPosIndex(1, 256) s:SetPatternPosIndex(1, 7)
  ovDebug:ODS("set " .. s:GetPatternPosIndex(1))
  s:SetTitle("a", "b") s:SetComments("c", 1)
  ovDebug:ODS("title " .. s:GetTitle() .. " " .. s:GetComments())
  local p = s:GetPattern(10)
  p:SetNote(0, 0, 60)
  ovDebug:ODS("same " .. s:GetPattern(10):GetNote(0, 0) .. " rows " .. p:GetNumRows())
  ovDebug:ODS("limits " .. p:GetNote(0, 64) .. " " .. p:GetNote(64, 0) .. " " .. p:GetInstr(-1, 0))
  p:SetNote(0, 1, 130) p:SetInstr(0, 1, 129) p:SetVolume(0, 1, 130) p:SetEffect(0, 1, 16) p:SetEffectParam(0, 1, 256)
  p:SetNumRows(0) p:SetNumRows(257) p:SetNumRows(256)
  s:GetPattern(256) s:ExistInstrument(128) s:GetInstrument(0)
  if OVPattern() == nil then ovDebug:ODS("no pattern") end
end)"));
    for (const char* t : {"bpm 255 tempo 6 channels 4", "ch 6", "ch 64", "restart 1", "index -1 0 -1", "set 7",
                          "title ab c1", "same 60 rows 64", "limits 129 129 0", "no pattern"}) {
        EXPECT_TRUE(log.Has(t)) << t;
    }
    // BPM 31 and 256 give two warnings, and 65 and 0 channels the other two; BPM 32 is accepted.
    for (const char* w : {"BPM parameter out of range", "Channels parameter out of range"}) EXPECT_EQ(Warnings(w), 2u) << w;
    for (const char* w : {"Tempo parameter out of range", "Lenght parameter out of range",
                          "RestartPattern parameter out of range", "RestartPattern value is bigger than PatternPosLenght",
                          "Position value is bigger than PatternPosLenght", "Note parameter out of range",
                          "Instr parameter out of range", "Volume parameter out of range", "Effect parameter out of range",
                          "EffectParam parameter out of range", "This instrument does not exist"}) {
        EXPECT_EQ(Warnings(w), 1u) << w;
    }
    // GetNote(0, 64) is the bad row; GetNote(64, 0) and GetInstr(-1, 0) are the two bad channels.
    // For the row count 0 and 257 are refused and 256 passes.
    EXPECT_EQ(Warnings("Row parameter out of range"), 1u);
    EXPECT_EQ(Warnings("Channel parameter out of range"), 2u);
    EXPECT_EQ(Warnings("Rows parameter out of range"), 2u);
    EXPECT_EQ(Warnings("Index parameter out of range"), 3u);   // pos index 256, pattern 256, instrument 128
}

// A volume command in a cell reads as 129 and effect 0x12 as 0, while the parameter 0xAB comes
// back unchanged as 171.
TEST_F(EngineClassesTest, CellsReadAsTheScriptsSeeThem) {
    ASSERT_TRUE(Run(std::string(kInitNoSound) + R"(
function Main() Start() Keep() end
function Cell()
  local p = ovPlayer:GetCurrentSong():GetPattern(0)
  ovDebug:ODS("cell " .. p:GetVolume(0, 0) .. " " .. p:GetEffect(0, 0) .. " " .. p:GetEffectParam(0, 0))
end)"));
    ASSERT_NE(m_pSndPlayer, nullptr);
    // The cell is written directly, because the script's SetEffect refuses numbers above 15 and
    // could not put 0x12 there.
    PatternCell* cell = m_pSndPlayer->GetSong()->GetPattern(0)->GetCell(0, 0);
    cell->volume = PatternCell::MakeVolumeCommand(2, 3);
    cell->effect = 0x12;
    cell->param = 0xAB;
    // Keep registered the script, so its instance outlives Run and Cell can be called after the
    // cell has changed.
    ScriptInstance* kept = FindRegisteredScript("keep")->script->GetInstance();
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(kept->CallFunction("Cell", nullptr, nullptr));
    EXPECT_TRUE(log.Has("cell 129 0 171"));
}

// A sample that was refused an empty array takes values later. A loop start of 60 above the end 50
// moves the end to 60 with a warning. With 100 values, 100 itself is out of range as a loop start.
TEST_F(EngineClassesTest, SampleDataConversionsAndLoops) {
    EXPECT_TRUE(Run(std::string(kInitNoSound) + R"(
function Fill(type, values, channels)
  local a = OVArray(type, table.getn(values))
  for i = 1, table.getn(values) do a:Set(i - 1, values[i]) end
  local s = OVSample()
  s:SetData(a, channels)
  return s
end
function Main()
  Start()
  local song = OVSong()
  local instrument = OVInstrument()
  instrument:SetSample(0, Fill(OV_UBYTE, {0, 128, 255}, 1))
  instrument:SetSample(1, Fill(OV_FLOAT, {1.0, -1.0, 0.5}, 1))
  instrument:SetSample(2, Fill(OV_UDWORD, {0, 2147483648}, 1))
  local odd = Fill(OV_SWORD, {1, 2, 3}, 2)
  Fill(OV_SWORD, {}, 1)
  local mono = Fill(OV_SWORD, {}, 1)
  local a = OVArray(OV_SWORD, 100)
  mono:SetData(a, 1)
  mono:SetLoopEnd(50)
  mono:SetLoopStart(60)
  ovDebug:ODS("mono " .. mono:GetLoopStart() .. " " .. mono:GetLoopEnd())
  mono:SetLoopStart(100)
  mono:SetLoopType(3)
  local stereo = OVSample()
  stereo:SetData(OVArray(OV_SWORD, 200), 2)
  stereo:SetLoopEnd(10)
  ovDebug:ODS("stereo " .. stereo:GetLoopEnd())
  stereo:SetToneRel(72) stereo:SetToneRel(-49) stereo:SetFineTune(-128) stereo:SetVolume(129) stereo:SetPanning(256)
  ovDebug:ODS("tune " .. stereo:GetFineTune())
  instrument:SetSample(3, stereo)
  ovDebug:ODS("key " .. instrument:GetKeybSampleNum(60))
  instrument:SetKeybSampleNum(60, 5)
  ovDebug:ODS("key " .. instrument:GetKeybSampleNum(60))
  instrument:SetKeybSampleNum(60, 255) instrument:SetKeybSampleNum(128, 1) instrument:SetFadeOut(4096)
  song:SetInstrument(0, instrument)
  ovPlayer:SetCurrentSong(song)
  Keep()
end)"));
    EXPECT_TRUE(log.Has("mono 60 60"));
    EXPECT_TRUE(log.Has("stereo 10"));
    EXPECT_TRUE(log.Has("tune -128"));
    EXPECT_TRUE(log.Has("key 0"));
    EXPECT_TRUE(log.Has("key 5"));
    for (const char* w : {"Array size invalid", "Loop Start bigger than loop end, changing loop End",
                          "Loop Start value of of range", "ToneRel parameter out of range", "Volume parameter out of range",
                          "Panning parameter out of range", "SampleNumber parameter out of range",
                          "Key parameter out of range", "FadeOut parameter out of range"}) {
        EXPECT_GE(Warnings(w), 1u) << w;
    }
    // The two empty arrays give these two warnings; the three values for two channels do not count
    // as zero.
    EXPECT_EQ(Warnings("Array size invalid (zero)"), 2u);
    EXPECT_EQ(Warnings("ToneRel parameter out of range"), 2u);
    ASSERT_NE(m_pSndPlayer, nullptr);
    Instrument* instrument = m_pSndPlayer->GetSong()->GetInstrument(0);
    ASSERT_NE(instrument, nullptr);
    struct Expected {
        int slot;
        std::vector<float> values;
    };
    // Unsigned input is centred: a byte v becomes (v - 128) * 256, so 255 gives 32512, and
    // 2147483648 is the middle of OV_UDWORD and gives 0. Floats are scaled by 32768 and held at
    // 32767, so 0.5 gives 16384 and 1.0 gives 32767. A float holds these whole numbers exactly, so
    // plain equality works.
    for (const Expected& e : {Expected{0, {-32768, 0, 32512}}, Expected{1, {32767, -32768, 16384}},
                              Expected{2, {-32768, 0}}}) {
        Sample* s = instrument->GetSample(e.slot);
        ASSERT_NE(s, nullptr) << e.slot;
        ASSERT_EQ(s->GetLength(), e.values.size()) << e.slot;
        for (size_t k = 0; k < e.values.size(); ++k) EXPECT_EQ(s->GetData()[k], e.values[k]) << e.slot << " " << k;
    }
    // The script set the stereo loop end as 10 per channel; the engine's sample counts single
    // values, so 10 * 2 channels gives 20.
    EXPECT_EQ(instrument->GetSample(3)->GetLoopEnd(), 20u);
}

// A song takes over the first instrument given to it, and the script's object goes on pointing to
// it. The second time the instrument already has an owner, so slot 1 gets a copy. Filling slot 0
// anew ends the instrument and the sample in it, and their script objects then warn. In the same
// way, pattern ends with its song when another song becomes current.
TEST_F(EngineClassesTest, OwnershipCases) {
    EXPECT_TRUE(Run(std::string(kInitNoSound) + R"(
function Main()
  Start()
  Keep()
  local made = OVSong()
  made:SetTitle("made")
  local pattern = made:GetPattern(0)
  ovPlayer:SetCurrentSong(made)
  ovPlayer:SetCurrentSong(ovPlayer:GetCurrentSong())
  ovDebug:ODS("current " .. ovPlayer:GetCurrentSong():GetTitle())
  made = nil
  local loaded = ovPlayer:LoadSong(ovScript:GetPath() .. "nothing.ovm")
  if loaded == nil then ovDebug:ODS("no file") end
  local other = OVSong()
  local instrument = OVInstrument()
  other:SetInstrument(0, instrument)
  other:SetInstrument(1, instrument)
  local sample = OVSample()
  instrument:SetSample(0, sample)
  other:GetInstrument(1):SetSample(0, sample)
  ovPlayer:SetCurrentSong(other)
  if pattern:GetNumRows() == nil then ovDebug:ODS("pattern gone") end
  pattern:SetNote(0, 0, 1)
  sample:SetVolume(10)
  instrument:SetName("still here")
  other:SetInstrument(0, OVInstrument())
  instrument:SetName("replaced")
  sample:SetVolume(20)
end)"));
    // Making the current song current again must not free it, so its title can still be read.
    EXPECT_TRUE(log.Has("current made"));
    EXPECT_TRUE(log.Has("no file"));
    EXPECT_TRUE(log.Has("pattern gone"));
    EXPECT_EQ(Warnings("The pattern of this object no longer exists"), 2u);
    // SetName("still here") must not warn, as the song still holds the instrument; the one warning
    // comes from the call after slot 0 was replaced.
    EXPECT_EQ(Warnings("The instrument of this object no longer exists"), 1u);
    EXPECT_EQ(Warnings("The sample of this object no longer exists"), 1u);
    ASSERT_NE(m_pSndPlayer, nullptr);
    Song* song = m_pSndPlayer->GetSong();
    ASSERT_NE(song->GetInstrument(1), nullptr);
    EXPECT_NE(song->GetInstrument(1), song->GetInstrument(0)) << "an owned instrument goes in as a copy";
    EXPECT_NE(song->GetInstrument(1)->GetSample(0), nullptr);
}

// The loaded song is not given to SetCurrentSong, so it stays with the script's object. Run leaves
// the script in t.ovc, and ExecuteScriptFile then runs Main with p. A save into a missing folder
// answers false and the script goes on.
TEST_F(EngineClassesTest, LoadedSongNeverMadeCurrentIsFreed) {
    const std::string path = dir.file("saved.ovm");
    EXPECT_TRUE(Run(std::string(kInitNoSound) + R"(
function Main(p)
  Start()
  ovPlayer:GetCurrentSong():SetTitle("kept")
  ovDebug:ODS("saved " .. ovBinUtils:ToString(ovPlayer:SaveSong(p:Get("Path"))))
  ovDebug:ODS("bad folder " .. ovBinUtils:ToString(ovPlayer:SaveSong("/nonexistent/x.ovm")))
  local loaded = ovPlayer:LoadSong(p:Get("Path"))
  ovDebug:ODS("loaded " .. loaded:GetTitle())
end)", nullptr));
    ScriptRef<OVDictionary> params(OVDictionary::Create());
    params->SetString("Path", path.c_str());
    EXPECT_TRUE(ExecuteScriptFile(nullptr, dir.file("t.ovc").c_str(), "Main", params.get(), true));
    EXPECT_TRUE(log.Has("saved true"));
    EXPECT_TRUE(log.Has("bad folder false"));
    EXPECT_TRUE(log.Has("loaded kept"));
}

// The loop type is kept whichever comes first, the type, the points or the
// values, and the song saved and loaded again keeps the loop.
TEST_F(EngineClassesTest, LoopTypeKeptInEitherOrder) {
    struct Case {
        const char* name;
        const char* steps;   // on s, a mono sample of 100 values
        int type;            // read back by GetLoopType, then from the saved song
        int start;
        int end;
        const char* before = "";   // on s before it has values
    };
    // A loop type set on a sample without values is remembered for the values that come later.
    // Type 3 leaves the earlier 2 in place. In the last case the new data has 60 values, so the
    // end 50 still lies inside and stays.
    const Case cases[] = {
        {"type before points", "s:SetLoopType(1) s:SetLoopStart(10) s:SetLoopEnd(50)", 1, 10, 50},
        {"ping-pong before points", "s:SetLoopType(2) s:SetLoopEnd(80) s:SetLoopStart(20)", 2, 20, 80},
        {"points before type", "s:SetLoopStart(10) s:SetLoopEnd(50) s:SetLoopType(1)", 1, 10, 50},
        {"type alone", "s:SetLoopType(1)", 1, 0, 0},
        {"type off again", "s:SetLoopType(1) s:SetLoopEnd(50) s:SetLoopType(0)", 0, 0, 50},
        {"unknown type ignored", "s:SetLoopType(2) s:SetLoopType(3)", 2, 0, 0},
        {"type before the values", "s:SetLoopStart(10) s:SetLoopEnd(50)", 1, 10, 50, "s:SetLoopType(1)"},
        {"ping-pong before the values, no points yet", "", 2, 0, 0, "s:SetLoopType(2)"},
        {"values replaced under the loop", "s:SetLoopType(1) s:SetLoopEnd(50) s:SetData(OVArray(OV_SWORD, 60), 1)", 1, 0,
         50},
    };
    for (const Case& c : cases) {
        log.texts.clear();
        const std::string saved = dir.file("loop.ovm");
        // The order is fixed: before runs on the empty sample, then come the 100 values, then
        // steps. The loop is logged before the song is saved, and the type is read again from the
        // loaded song.
        EXPECT_TRUE(Run(std::string(kInitNoSound) + "function Main()\n  Start()\n"
                        "  local s = OVSample()\n  " + c.before + "\n  s:SetData(OVArray(OV_SWORD, 100), 1)\n  " + c.steps + "\n"
                        "  ovDebug:ODS('loop ' .. s:GetLoopType() .. ' ' .. s:GetLoopStart() .. ' ' .. s:GetLoopEnd())\n"
                        "  local i = OVInstrument()\n  i:SetSample(0, s)\n  local song = OVSong()\n"
                        "  song:SetInstrument(0, i)\n  ovPlayer:SetCurrentSong(song)\n  ovPlayer:SaveSong('" + saved + "')\n"
                        "  local back = ovPlayer:LoadSong('" + saved + "')\n"
                        "  local b = back:GetInstrument(0):GetSample(0)\n"
                        "  ovDebug:ODS('saved ' .. b:GetLoopType())\nend\n"))
            << c.name;
        const std::string loop = "loop " + std::to_string(c.type) + " " + std::to_string(c.start) + " " +
                                 std::to_string(c.end);
        EXPECT_TRUE(log.Has(loop)) << c.name << ": " << loop;
        // An empty loop is switched off by the song loader; a real one is kept.
        const int savedType = c.start < c.end ? c.type : 0;
        // With 10 and 50 the type 1 is kept; the type alone has the points 0 and 0, so 0 is
        // expected even though the sample itself answered 1.
        EXPECT_TRUE(log.Has("saved " + std::to_string(savedType))) << c.name;
    }
}

// Values whose block the memory cannot hold: SetData warns and the sample,
// freeing the converted values once, takes values again afterwards with the
// loop type set before.
TEST_F(EngineClassesTest, SetDataWithoutMemoryForTheBlock) {
    constexpr int32_t kCount = 1 << 20;
    // The converted values are made; the block with its guard values is not.
    g_refuseArraysAbove = size_t(kCount) * sizeof(float);
    // The second SetData runs with the limit still on, but its 8 values lie far below it. No
    // player is started, as a sample works without one.
    const bool ran = Run("function Main()\n  local s = OVSample()\n  s:SetLoopType(1)\n"
                         "  s:SetData(OVArray(OV_UBYTE, " + std::to_string(kCount) + "), 1)\n"
                         "  s:SetData(OVArray(OV_SWORD, 8), 1)\n  s:SetLoopEnd(4)\n"
                         "  ovDebug:ODS('loop ' .. s:GetLoopType() .. ' ' .. s:GetLoopEnd())\nend\n");
    // The limit holds for the whole program, so it goes back before the checks and the tests that
    // follow.
    g_refuseArraysAbove = SIZE_MAX;
    EXPECT_TRUE(ran);
    EXPECT_EQ(Warnings("Not enough memory for the sample data"), 1u);
    EXPECT_TRUE(log.Has("loop 1 4"));
}

// GetPlayMode answers what the script asked for at once, before the engine's
// tick has taken the request, and what the engine does after it.
TEST_F(EngineClassesTest, PlayModeRightAfterEachCall) {
    struct Case {
        const char* name;
        const char* calls;
        const char* mode;
    };
    // The later request wins when two come in one run. The text is matched by case, so 'song'
    // starts nothing and the mode stays Stop.
    const Case cases[] = {
        {"song", "ovPlayer:PlaySong('Song')", "Play"},
        {"pattern", "ovPlayer:PlaySong('Pattern')", "PlayPattern"},
        {"stop after song", "ovPlayer:PlaySong('Song') ovPlayer:StopSong()", "Stop"},
        {"song after pattern", "ovPlayer:PlaySong('Pattern') ovPlayer:PlaySong('Song')", "Play"},
        {"another text", "ovPlayer:PlaySong('song')", "Stop"},
        {"stop when stopped", "ovPlayer:StopSong()", "Stop"},
    };
    for (const Case& c : cases) {
        log.texts.clear();
        EXPECT_TRUE(Run(std::string(kInitNoSound) + "function Main()\n  Start()\n  ovPlayer:SetCurrentSong(OVSong())\n  " +
                        c.calls + "\n  ovDebug:ODS('mode ' .. ovPlayer:GetPlayMode())\n  ovPlayer:StopSong()\nend\n"))
            << c.name;
        EXPECT_TRUE(log.Has(std::string("mode ") + c.mode)) << c.name;
    }
}

// ovApp:Run returns once OnPos calls Quit, and nothing else in the script ends the loop, so the
// test depends on the SongPos actions arriving. The script registers itself as "pos", so OnPos
// shares the global seen, which must be 0 before the first action.
TEST_F(EngineClassesTest, SongPosActionRunsThroughTheLoopWhileASongPlays) {
    EXPECT_TRUE(Run(std::string(kInitNoSound) + R"(
function Main()
  Start()
  ovApp:RegisterScript("pos", ovScript)
  ovApp:RegisterAction("Pos", "pos", "OnPos")
  ovPlayer:SetAction("SongPos", "Pos")
  seen = 0
  ovPlayer:PlaySong("Pattern")
  ovApp:Run()
  ovDebug:ODS("mode " .. ovPlayer:GetPlayMode())
  ovPlayer:StopSong()
  ovDebug:ODS("seen " .. seen)
end
function OnPos()
  seen = seen + 1
  if seen == 3 then ovApp:Quit() end
end)"));
    // Quit ends the loop and not the playing, so the mode is unchanged here and the script calls
    // StopSong itself.
    EXPECT_TRUE(log.Has("mode PlayPattern"));
    EXPECT_TRUE(log.Has("seen 3"));
}

}  // namespace
