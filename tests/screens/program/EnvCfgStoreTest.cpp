// Stores into "Env.cfg" of a running program while the start folder has no
// room for it: a right-clicked envelope preset and a macro read from a cell
// each leave the old file whole, byte for byte, with no temporary file
// behind, and say why; the next store, with room, writes every preset and
// macro stored before it.
#include <gtest/gtest.h>
#include <signal.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/config/EnvPresets.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/InstrEdLayout.h"
#include "tests/screens/program/ProgramRig.h"

namespace {

using rivtest::TempDir;

int g_frame = 0;

// What the user stores: the panning envelope into preset slot 3, and the
// effect of the cell under the cursor into macro 2 (Shift+Alt+2).
constexpr int kSlot = 3;
constexpr int kMacro = 2;
constexpr uint8_t kCellEffect = 0x0C, kCellParam = 0x2F;

Envelope StoredEnvelope() {
    Envelope e;
    e.Reset();
    e.SetEnabled(true);
    e.SetLoopOn(true);
    e.points[1].y = 11;
    return e;
}

// The Env.cfg the start folder holds before: every preset and macro made up.
EnvPresets OldPresets() {
    EnvPresets env;
    for (int k = 0; k < EnvPresets::kPresetCount; ++k) {
        env.GetPreset(k)->SetEnabled(k % 2 == 0);
        env.GetPreset(k)->points[1].y = uint16_t(k);
    }
    for (int i = 0; i < EnvPresets::kMacroCount; ++i)
        *env.GetMacro(i) = CommandMacro{uint16_t(i + 1), uint16_t(i + 0x20), uint16_t(i + 0x40)};
    return env;
}

// What both stores together leave: the old file's presets and macros, the
// stored envelope, and the cell's effect and parameter in the macro (its
// volume as it was, since the cursor is on the note column).
EnvPresets BothStored() {
    EnvPresets env = OldPresets();
    *env.GetPreset(EnvPresets::kPerRun * kEnvPanning + kSlot) = StoredEnvelope();
    env.GetMacro(kMacro)->effect = kCellEffect;
    env.GetMacro(kMacro)->parameter = kCellParam;
    return env;
}

std::vector<uint8_t> BytesOf(const EnvPresets& env, const TempDir& dir) {
    const std::string path = dir.file("made.cfg");
    EXPECT_TRUE(env.WriteEnvFile(path.c_str()));
    std::vector<uint8_t> bytes = rivtest::ReadFileBytes(path);
    unlink(path.c_str());
    return bytes;
}

// The old file's bytes, read by the child it is forked into.
std::vector<uint8_t> g_oldBytes;

// A store, its steps by frame from its first frame on (done after 12).
using Store = void (*)(int frame, int start);
constexpr int kStoreFrames = 12;

void StorePreset(int frame, int start) {
    if (frame == start) m_pScreenManager->OpenScreen(ScreenId::InstrEd);
    const auto slot = EnvPanelRegion(int(EnvPanelRegion::Preset0) + kSlot);
    const LayoutRegion& r = kInstrEdLayout.regions[EnvRegionIndex(size_t(InstrEdRegion::PanningEnvelope), slot)];
    rivtest::ClickRegion(frame, start + 2, kInstrEdLayout, r, true);
    if (frame == start + 8) m_pScreenManager->OpenScreen(ScreenId::Pattern);
}

void StoreMacro(int frame, int start) {
    const SDL_Scancode keys[] = {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LALT, SDL_SCANCODE_2};
    if (frame == start + 2)
        for (SDL_Scancode k : keys) rivtest::PushKey(k, true);
    if (frame == start + 4)
        for (int i = 2; i >= 0; --i) rivtest::PushKey(keys[i], false);
}

Store g_first = nullptr, g_second = nullptr;

void StoreWithoutThenWithRoom() {
    ++g_frame;
    constexpr int kFirst = 6, kSecond = kFirst + kStoreFrames + 4, kEnd = kSecond + kStoreFrames;
    if (g_frame == 3) {
        signal(SIGXFSZ, SIG_IGN);
        m_pSndPlayer->SetAudioRunning(false);
        auto* ins = new Instrument;
        *ins->GetEnvelope(kEnvPanning, 0) = StoredEnvelope();
        Song* song = m_pSndPlayer->GetSong();
        song->SetInstrument(0, ins);
        PatternCell* cell = song->GetPattern(0) ? song->GetPattern(0)->GetCell(0, 0) : nullptr;
        if (cell) {
            cell->effect = kCellEffect;
            cell->param = kCellParam;
        }
        m_pSndPlayer->SetAudioRunning(true);
        m_pMain->SelectInstrInBlock(1);
    }
    if (g_frame == kFirst) rivtest::SetFileSizeLimit(EnvPresets::kFileSize - 1);  // just short: stderr still fits
    if (g_frame >= kFirst && g_frame < kFirst + kStoreFrames) g_first(g_frame, kFirst);
    if (g_frame == kFirst + kStoreFrames) {
        rivtest::SetFileSizeLimit(RLIM_INFINITY);
        const bool kept = rivtest::ReadFileBytes("Env.cfg") == g_oldBytes;
        std::fprintf(stderr, "without room: old file whole %d, temporary files %d\n", kept,
                     int(rivtest::HiddenFiles(".").size()));
    }
    if (g_frame >= kSecond && g_frame < kEnd) g_second(g_frame, kSecond);
    if (g_frame == kEnd) m_pMain->quit = 1;
}

TEST(EnvCfgStore, AStoreWithoutRoomKeepsTheOldFileAndSaysWhyThenTheNextWritesBoth) {
    struct Case {
        const char* name;
        Store withoutRoom, withRoom;
    };
    const Case cases[] = {
        {"preset store, then macro store", StorePreset, StoreMacro},
        {"macro store, then preset store", StoreMacro, StorePreset},
    };
    const std::string message = std::string("Can't save Env.cfg: ") + std::strerror(EFBIG) + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        rivtest::LayOut(dir.path(), rivtest::kAll);
        g_oldBytes = BytesOf(OldPresets(), dir);
        ASSERT_EQ(g_oldBytes.size(), size_t(EnvPresets::kFileSize));
        ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("Env.cfg"), g_oldBytes));
        g_first = c.withoutRoom;
        g_second = c.withRoom;
        const rivtest::ChildResult r = rivtest::RunProgramIn(dir, StoreWithoutThenWithRoom);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("without room: old file whole 1, temporary files 0\n"), std::string::npos) << r.err;
        const size_t said = r.err.find(message);
        EXPECT_NE(said, std::string::npos) << message << r.err;
        EXPECT_EQ(r.err.find(message, said + 1), std::string::npos) << "the store with room says nothing\n" << r.err;
        EXPECT_EQ(rivtest::ReadFileBytes(dir.file("Env.cfg")), BytesOf(BothStored(), dir));
    }
}

}  // namespace
