// What a running program says after a load, through the question box: a song
// file cut short loads what it holds and says first that only part of it was
// loaded, every page fits the box whole, and the messages of a load are shown
// for that load only (a new song afterwards says nothing).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "engine/core/FileStream.h"
#include "engine/files/SongWriter.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/DialogLayout.h"
#include "layouts/ZapLayout.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;

constexpr uint32_t kKeyY = kKeyA + 24, kKeyN = kKeyA + 13;

int g_frame = 0;

void Key(uint32_t key, bool ctrl = false) {
    if (ctrl) m_pScreenManager->DispatchKey(kKeyLControl, true, true);
    m_pScreenManager->DispatchKey(key, true, true);
    m_pScreenManager->DispatchKey(key, false, true);
    if (ctrl) m_pScreenManager->DispatchKey(kKeyLControl, false, true);
}

// The lines the question box drew this frame (its text starts at its left
// edge plus 4), top to bottom.
std::vector<std::string> DrawnQuestionLines(const std::vector<rivtest::ShownText>& texts) {
    std::vector<rivtest::ShownText> own;
    for (const rivtest::ShownText& t : texts)
        if (t.x == kDialogX + 4 && t.y >= kDialogY && t.y < kDialogY + kDialogLayout.height) own.push_back(t);
    const LayoutRegion box = {0, 0, kDialogLayout.width, kDialogLayout.height, RegionKind::Label, ""};
    return rivtest::TextsIn(own, kDialogLayout, box);
}

// Each page the box shows, once drawn: "<tag> page: <text> | <line> / <line>";
// Y then pages on. "<tag> closed" when the box went away.
bool g_boxWasOpen = false;
void ReportAndPageOn(const std::string& tag) {
    const std::vector<std::string> lines = DrawnQuestionLines(rivtest::TakeShownTexts());
    const bool open = m_pScreenManager->IsVisible(ScreenId::Dialog);
    if (!open) {
        if (g_boxWasOpen) std::fprintf(stderr, "%s closed\n", tag.c_str());
        g_boxWasOpen = false;
        return;
    }
    g_boxWasOpen = true;
    const char* text = GetDialogState().questionText;
    if (lines.empty() || !text) return;
    std::string drawn;
    for (const std::string& l : lines) drawn += (drawn.empty() ? "" : " / ") + l;
    std::fprintf(stderr, "%s page: %s | %s\n", tag.c_str(), text, drawn.c_str());
    Key(kKeyY);
}

// --- a song file cut short ---

const char* const kCutFiles[] = {"cut10.ovm", "cut50.ovm", "cut90.ovm"};
constexpr int kFramesPerFile = 80;

void LoadTheCutFiles() {
    ++g_frame;
    if (g_frame == 2) rivtest::RecordShownTexts();
    if (g_frame == 3) m_pScreenManager->OpenScreen(ScreenId::DiskOp);
    const int file = (g_frame - 5) / kFramesPerFile, at = (g_frame - 5) % kFramesPerFile;
    if (g_frame < 5 || file >= int(std::size(kCutFiles))) {
        if (g_frame > 5) m_pMain->quit = 1;
        return;
    }
    if (at == 0) DiskOpPickFile(kCutFiles[file]);
    if (at == kFramesPerFile - 1)
        std::fprintf(stderr, "%s bpm %u\n", kCutFiles[file], unsigned(m_pSndPlayer->GetSong()->GetBpm()));
    ReportAndPageOn(kCutFiles[file]);
}

// A song of patterns, and instruments whose samples take most of the file.
std::vector<uint8_t> SongBytes(const TempDir& dir) {
    Song song;
    song.SetBpm(133);
    song.SetTitle("cut short");
    for (int p = 0; p < 4; ++p) {
        Pattern* pattern = new Pattern;
        for (int r = 0; r < 64; r += 2) pattern->GetCell(r % 8, r)->note = uint8_t(24 + r % 36);
        song.SetPattern(p, pattern);
    }
    for (int i = 0; i < 3; ++i) {
        Instrument* ins = new Instrument;
        ins->SetName(("instrument " + std::to_string(i + 1)).c_str());
        Sample* smp = new Sample;
        std::vector<float> v(12000);
        for (size_t k = 0; k < v.size(); ++k) v[k] = float((k * 37 + i * 11) % 2000) - 1000.0f;
        smp->CopyData(v.data(), uint32_t(v.size()), 1);
        smp->SetName(("sample of instrument " + std::to_string(i + 1)).c_str());
        ins->SetSample(0, smp, true);
        song.SetInstrument(uint16_t(i), ins);
    }
    const std::string path = dir.file("whole.ovm");
    FileStream* out = FileOpen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    if (!out) return {};
    EXPECT_EQ(SongWriter().Save(out, &song, nullptr), 0);
    out->Close();
    delete out;
    return rivtest::ReadFileBytes(path);
}

// The pages a file's load showed, in order (the message and the lines drawn).
struct Page {
    std::string text, drawn;
};
std::vector<Page> PagesOf(const std::string& err, const std::string& file) {
    std::vector<Page> pages;
    const std::string head = file + " page: ";
    for (size_t at = err.find(head); at != std::string::npos; at = err.find(head, at + 1)) {
        const size_t end = err.find('\n', at);
        const std::string line = err.substr(at + head.size(), end - at - head.size());
        const size_t bar = line.rfind(" | ");
        pages.push_back({line.substr(0, bar), bar == std::string::npos ? "" : line.substr(bar + 3)});
    }
    return pages;
}

// The drawn lines joined again at the blanks they were broken at.
std::string Rejoined(const std::string& drawn) {
    std::string out = drawn;
    for (size_t at = out.find(" / "); at != std::string::npos; at = out.find(" / ", at)) out.replace(at, 3, " ");
    return out;
}

TEST(LoadMessages, ASongCutShortLoadsWhatItHoldsAndSaysSoFirstEachPageWhole) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const std::vector<uint8_t> whole = SongBytes(dir);
    ASSERT_GT(whole.size(), 50000u);
    const size_t percent[] = {10, 50, 90};
    for (size_t i = 0; i < std::size(kCutFiles); ++i) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(whole.size() * percent[i] / 100));
        ASSERT_TRUE(rivtest::WriteFileBytes(dir.file(kCutFiles[i]), cut));
    }
    g_frame = 0;
    const rivtest::ChildResult r =
        rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(LoadTheCutFiles); });
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* file : kCutFiles) {
        SCOPED_TRACE(file);
        const std::vector<Page> pages = PagesOf(r.err, file);
        ASSERT_FALSE(pages.empty()) << r.err;
        // First: the file is not whole, and only part of it was loaded.
        EXPECT_EQ(pages[0].text, std::string(file) + ": ends early or is damaged; only part of it was loaded")
            << r.err;
        for (const Page& p : pages) {
            SCOPED_TRACE(p.text);
            EXPECT_EQ(Rejoined(p.drawn), p.text) << "not drawn whole: " << p.drawn;
        }
        EXPECT_NE(r.err.find(std::string(file) + " closed\n"), std::string::npos) << r.err;
        // What the file holds was loaded, as before.
        EXPECT_NE(r.err.find(std::string(file) + " bpm 133\n"), std::string::npos) << r.err;
    }
}

// --- a failed game load, then a new song ---

void FailAGameThenMakeANewSong() {
    ++g_frame;
    if (g_frame == 2) rivtest::RecordShownTexts();
    if (g_frame == 3) rivtest::OpenDiskOpOn(kDiskOpGames);
    if (g_frame == 4) DiskOp().EnterFolder("games");
    if (g_frame == 6) DiskOpPickFile("broken.so");
    if (g_frame == 20 && m_pScreenManager->IsVisible(ScreenId::Dialog)) Key(kKeyN);
    if (g_frame == 25) Key(kKeyZ, true);   // Ctrl+Z: the clearing dialog
    rivtest::ClickRegion(g_frame, 28, kZapLayout, RegionAt(kZapLayout, ZapRegion::Song));
    if (g_frame == 36) std::fprintf(stderr, "new song: %s\n", m_pMain->songFileName);
    if (g_frame == 40) m_pMain->quit = 1;
    ReportAndPageOn(g_frame < 25 ? "game" : "new song");
}

TEST(LoadMessages, AFailedGameLoadThenANewSongShowsNoMessage) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_EQ(mkdir(dir.file("games").c_str(), 0755), 0);
    const std::string text = "not a library";
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("games/broken.so"), std::vector<uint8_t>(text.begin(), text.end())));
    g_frame = 0;
    const rivtest::ChildResult r =
        rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(FailAGameThenMakeANewSong); });
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("game page: broken.so: the game did not load |"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("new song: NEWsong\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("new song page:"), std::string::npos) << r.err;
}

}  // namespace
