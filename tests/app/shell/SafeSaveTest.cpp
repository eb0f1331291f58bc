// Saves of a running program over files the user already has: a save (or
// the backup) that runs out of room or is killed keeps the old file byte for
// byte and leaves nothing in the file list, the message says why, and a WAV
// render asks about the files it writes and touches no other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/DiskOpLayout.h"
#include "layouts/SaveLayout.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::HiddenFiles;
using rivtest::SetFileSizeLimit;
using rivtest::TempDir;

int g_frame = 0;
constexpr uint32_t kKeyY = kKeyA + 24, kKeyN = kKeyA + 13;

void Press(uint32_t key) {
    m_pScreenManager->DispatchKey(key, true, true);
    m_pScreenManager->DispatchKey(key, false, true);
}

void Key(int frame, uint32_t key) {
    if (g_frame == frame) Press(key);
}

bool Asking() {
    return m_pScreenManager->IsVisible(ScreenId::Dialog) && GetDialogState().questionText == kOverwriteQuestion;
}

// Instrument 1 of the current song with one mono sample of `values` values,
// and the cursor on it.
void GiveTheSongASample(uint32_t values) {
    m_pSndPlayer->SetAudioRunning(false);
    auto* instrument = new Instrument();
    auto* sample = new Sample();
    if (float* v = sample->AllocData(values, 1))
        for (uint32_t i = 0; i < values; ++i) v[i] = float(int(i % 20000) - 10000);
    sample->FinishData();
    instrument->AddSample(sample);
    m_pSndPlayer->GetSong()->SetInstrument(0, instrument);
    m_pSndPlayer->SetAudioRunning(true);
    m_pMain->curInstrument = m_pMain->curInstrumentNext = 1;
    m_pMain->curSample = m_pMain->curSampleNext = 0;
}

const std::vector<uint8_t> kOldBytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

// --- a save that runs out of room ---

struct FullSave {
    const char* what;
    const char* file;   // the file the save writes (there before, holding kOldBytes)
    void (*prepare)();  // names the file and starts the save
};

void SongAs(int format) {
    std::snprintf(m_pMain->songFileName, sizeof m_pMain->songFileName, "full");
    SaveChoices().format = format;
    SaveChoices().separateFiles = 0;
    SaveSongAs();
}

const FullSave kFullSaves[] = {
    {"song", "full.ovm", [] { SongAs(kFormatNative); }},
    {"XM module", "full.xm", [] { SongAs(kFormatXm); }},
    {"MOD module", "full.mod", [] { SongAs(kFormatMod); }},
    {"mixed render", "full.wav", [] { SongAs(kFormatWavRender); }},
    {"instrument", "ins.ovi",
     [] {
         std::snprintf(m_pMain->instrumentFileName, sizeof m_pMain->instrumentFileName, "ins.ovi");
         SaveInstrumentAs();
     }},
    {"sample", "smp.wav",
     [] {
         std::snprintf(m_pMain->sampleFileName, sizeof m_pMain->sampleFileName, "smp.wav");
         SaveSampleAs();
     }},
};

// Room for the settings files the program writes, not for any of the saves.
constexpr rlim_t kRoomBytes = 64 * 1024;

void SaveEachWithoutRoom() {
    ++g_frame;
    if (g_frame == 3) {
        signal(SIGXFSZ, SIG_IGN);
        GiveTheSongASample(300000);
    }
    constexpr int kFirst = 6, kFramesEach = 6;
    const int n = int(std::size(kFullSaves));
    const int step = (g_frame - kFirst) / kFramesEach, at = (g_frame - kFirst) % kFramesEach;
    if (g_frame >= kFirst && step < n) {
        const FullSave& c = kFullSaves[step];
        if (at == 0) c.prepare();
        if (at == 1) {
            std::fprintf(stderr, "%s asked %d\n", c.what, Asking());
            SetFileSizeLimit(kRoomBytes);
            Press(kKeyY);   // the save runs in the next frame step
        }
        if (at == 2) SetFileSizeLimit(RLIM_INFINITY);
    }
    if (g_frame == kFirst + n * kFramesEach) m_pMain->quit = 1;
}

TEST(SafeSave, ASaveThatRunsOutOfRoomKeepsTheOldFileAndSaysWhy) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    for (const FullSave& c : kFullSaves) ASSERT_TRUE(rivtest::WriteFileBytes(dir.file(c.file), kOldBytes));
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(SaveEachWithoutRoom); });
    EXPECT_EQ(r.code, 0) << r.err;
    for (const FullSave& c : kFullSaves) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(r.err.find(std::string(c.what) + " asked 1\n"), std::string::npos) << r.err;
        EXPECT_EQ(rivtest::ReadFileBytes(dir.file(c.file)), kOldBytes) << c.file;
        const std::string message = std::string("Can't save ") + c.file + ": " + std::strerror(EFBIG) + "\n";
        EXPECT_NE(r.err.find(message), std::string::npos) << message << r.err;
    }
    EXPECT_EQ(HiddenFiles(dir.path()), std::vector<std::string>{});
}

// --- the backup on a full disk ---

void StopWithoutRoom() {
    ++g_frame;
    if (g_frame == 3) {
        signal(SIGXFSZ, SIG_IGN);
        GiveTheSongASample(300000);
    }
    if (g_frame == 5) {
        SetFileSizeLimit(kRoomBytes);
        kill(getpid(), SIGTERM);   // asked from outside to end: the song goes to backup.ovm
    }
}

TEST(SafeSave, ABackupThatCannotBeWrittenKeepsTheEarlierOne) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("backup.ovm"), kOldBytes));
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(StopWithoutRoom); });
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_NE(r.err.find("Ending on request, backup.ovm could not be written"), std::string::npos) << r.err;
    EXPECT_EQ(rivtest::ReadFileBytes(dir.file("backup.ovm")), kOldBytes);
    EXPECT_EQ(HiddenFiles(dir.path()), std::vector<std::string>{});
}

// --- a save killed half way ---

constexpr uint32_t kBigSampleValues = 8u << 20;   // a song file of about 16 MB

void StartABigSave() {
    ++g_frame;
    if (g_frame == 3) GiveTheSongASample(kBigSampleValues);
    if (g_frame == 4) {
        std::snprintf(m_pMain->songFileName, sizeof m_pMain->songFileName, "big.ovm");
        SaveChoices().format = kFormatNative;
        SaveSongAs();
    }
    Key(6, kKeyY);
    if (g_frame == 200) m_pMain->quit = 1;   // not reached: the save is killed
}

// Whether the save is well under way: the file changed, or a hidden file of
// its name holds a good part of the song.
bool SaveUnderWay(const std::string& dir, off_t oldSize) {
    constexpr off_t kPartOfTheSong = 1 << 20;
    struct stat st;
    if (stat((dir + "/big.ovm").c_str(), &st) != 0 || st.st_size != oldSize) return true;
    for (const std::string& n : HiddenFiles(dir))
        if (n.find("big.ovm") != std::string::npos && stat((dir + "/" + n).c_str(), &st) == 0 &&
            st.st_size > kPartOfTheSong)
            return true;
    return false;
}

void ListThenSaveAgain() {
    ++g_frame;
    if (g_frame == 3) {
        rivtest::OpenDiskOpOn(kDiskOpModules);
        DiskOp().allFiles = true;
        DiskOp().stale = true;
    }
    if (g_frame == 5) {
        for (const DiskOpEntry& e : DiskOp().files) std::fprintf(stderr, "listed: %s\n", e.name.c_str());
        std::snprintf(m_pMain->songFileName, sizeof m_pMain->songFileName, "big.ovm");
        SaveChoices().format = kFormatNative;
        SaveSongAs();
    }
    Key(7, kKeyY);
    if (g_frame == 9) m_pMain->quit = 1;
}

TEST(SafeSave, AKilledSaveKeepsTheOldFileAndTheNextSaveLeavesNoTrace) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("big.ovm"), kOldBytes));
    bool killed = false;
    const rivtest::ChildResult r = rivtest::RunChild(
        dir.path(), {}, [] { return rivtest::RunWithHook(StartABigSave); },
        [&](pid_t child, const std::string&) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(rivtest::kChildSeconds / 2);
            while (!SaveUnderWay(dir.path(), off_t(kOldBytes.size()))) {
                if (std::chrono::steady_clock::now() > until) return;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            killed = kill(child, SIGKILL) == 0;
        });
    ASSERT_TRUE(killed) << r.err;
    EXPECT_EQ(r.signal, SIGKILL) << r.err;
    EXPECT_EQ(rivtest::ReadFileBytes(dir.file("big.ovm")), kOldBytes);

    // The next start lists no file of the killed save, and the next save of
    // the song removes it.
    g_frame = 0;
    const rivtest::ChildResult again =
        rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(ListThenSaveAgain); });
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.err.find("listed: big.ovm\n"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("big.ovm."), std::string::npos) << "a file of the killed save is listed\n" << again.err;
    EXPECT_EQ(HiddenFiles(dir.path()), std::vector<std::string>{});
    EXPECT_GT(rivtest::ReadFileBytes(dir.file("big.ovm")).size(), 16u) << "saved again";
}

// --- a render over files that are there ---

struct RenderOver {
    const char* what;
    const char* name;                   // the song's name: the render's base name
    bool stems;
    std::vector<const char*> existing;  // files there before (kOldBytes)
    bool asks;
    const char* written;                // a file the render writes when it does not ask
};

const RenderOver kRenders[] = {
    {"mix over its file", "mix", false, {"mix.wav"}, true, nullptr},
    {"stems beside a mix", "part", true, {"part.wav"}, false, "part_SubGroup01.wav"},
    {"stems over a part", "both", true, {"both.wav", "both_SubGroup03.wav"}, true, nullptr},
    {"mix beside stems", "solo", false, {"solo_SubGroup01.wav"}, false, "solo.wav"},
};

void RenderEach() {
    ++g_frame;
    if (g_frame == 3) m_pScreenManager->OpenScreen(ScreenId::DiskOp);
    constexpr int kFirst = 6, kFramesEach = 24;
    const int n = int(std::size(kRenders));
    const int step = (g_frame - kFirst) / kFramesEach, start = kFirst + step * kFramesEach;
    if (g_frame >= kFirst && step < n) {
        const RenderOver& c = kRenders[step];
        if (g_frame == start) {
            std::snprintf(m_pMain->songFileName, sizeof m_pMain->songFileName, "%s", c.name);
            SaveChoices().separateFiles = 0;
        }
        rivtest::ClickRegion(g_frame, start + 1, kDiskOpLayout, RegionAt(kDiskOpLayout, DiskOpRegion::Save));
        rivtest::ClickRegion(g_frame, start + 5, kSaveLayout, RegionAt(kSaveLayout, SaveRegion::WavToggle));
        if (c.stems)
            rivtest::ClickRegion(g_frame, start + 9, kSaveLayout, RegionAt(kSaveLayout, SaveRegion::SeparateFiles));
        rivtest::ClickRegion(g_frame, start + 13, kSaveLayout, RegionAt(kSaveLayout, SaveRegion::Save));
        if (g_frame == start + 17) std::fprintf(stderr, "%s: asked %d\n", c.what, Asking());
        if (Asking()) Key(start + 18, kKeyN);
    }
    if (g_frame == kFirst + n * kFramesEach) m_pMain->quit = 1;
}

TEST(SafeSave, ARenderAsksAboutTheFilesItWritesAndTouchesNoOther) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    for (const RenderOver& c : kRenders)
        for (const char* f : c.existing) ASSERT_TRUE(rivtest::WriteFileBytes(dir.file(f), kOldBytes));
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(RenderEach); });
    EXPECT_EQ(r.code, 0) << r.err;
    for (const RenderOver& c : kRenders) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(r.err.find(std::string(c.what) + ": asked " + (c.asks ? "1" : "0") + "\n"), std::string::npos)
            << r.err;
        // No: nothing written. A render that did not ask left the others' files.
        for (const char* f : c.existing) EXPECT_EQ(rivtest::ReadFileBytes(dir.file(f)), kOldBytes) << f;
        if (c.written) {
            EXPECT_GT(rivtest::ReadFileBytes(dir.file(c.written)).size(), 44u) << c.written;
        }
    }
    EXPECT_FALSE(rivtest::Exists(dir.file("mix_SubGroup01.wav")));
    EXPECT_EQ(r.err.find("Can't save"), std::string::npos) << r.err;
}

}  // namespace
