// The help page and the song comments as a running program draws them: a
// line is drawn once a CR or the column limit ends it, so text after the last
// CR is not; on help pages a CR LF pair is one break, in the comments the
// next line starts right after the CR.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/HelpLayout.h"
#include "layouts/SongInfoLayout.h"
#include "tests/screens/program/ProgramRig.h"

namespace {

using rivtest::TempDir;

// One text and the exact lines expected from it; the same shape serves both the help page and the
// song comments.
struct PageCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // drawn, top to bottom
};

// The run folder's data archive with the effects help page replaced.
void WriteDataWithHelp(const TempDir& dir, const std::string& effects) {
    // Reads the archive in the run folder and saves the altered copy into the test's own folder,
    // so the source stays unchanged for other cases.
    PackFile run((std::string(RIV_RUN_DIR) + "/Orvel.dat").c_str());
    ASSERT_TRUE(run.IsOpen());
    PackWriter w;
    for (int i = 0; i < run.GetCount(); ++i) {
        const char* name = run.GetEntry(i)->name;
        std::vector<uint8_t> bytes;
        if (std::strcmp(name, "data\\effects.txt") == 0) {
            bytes.assign(effects.begin(), effects.end());
        } else {
            // Other entries are copied unchanged under their own names and in their old order. An
            // empty entry skips the read but is still added.
            ASSERT_TRUE(run.Select(name));
            bytes.resize(run.SelectedSize());
            ASSERT_TRUE(bytes.empty() || run.Read(bytes.data(), uint32_t(bytes.size())));
        }
        ASSERT_TRUE(w.Add(name, bytes));
    }
    ASSERT_TRUE(w.Save(dir.file("Orvel.dat")));
}

int g_frame = 0;
ScreenId g_screen = ScreenId::Help;
std::string g_comments;

void ShowTheText() {
    ++g_frame;
    if (g_frame == 3) {
        if (!g_comments.empty()) {
            // The copy includes the terminating zero: "one\rtwo" has 7 characters and takes 8
            // bytes.
            char* copy = new char[g_comments.size() + 1];
            std::memcpy(copy, g_comments.c_str(), g_comments.size() + 1);
            m_pSndPlayer->GetSong()->SetComments(copy);
        }
        m_pScreenManager->OpenScreen(g_screen);
        rivtest::RecordShownTexts();
    }
    // This result is dropped on purpose: it clears away what was drawn since frame 3, so the take
    // at frame 8 doesn't list the same lines several times over.
    if (g_frame == 7) rivtest::TakeShownTexts();
    if (g_frame == 8) {
        const bool help = g_screen == ScreenId::Help;
        const std::vector<std::string> lines =
            help ? rivtest::TextsIn(rivtest::TakeShownTexts(), kHelpLayout, RegionAt(kHelpLayout, HelpRegion::Text))
                 : rivtest::TextsIn(rivtest::TakeShownTexts(), kSongInfoLayout,
                                    RegionAt(kSongInfoLayout, SongInfoRegion::Comments));
        for (const std::string& l : lines) std::fprintf(stderr, "line [%s]\n", l.c_str());
        // The end marker makes a surplus line show up: if a line is drawn after the expected ones,
        // the marker no longer follows them directly and the search fails.
        std::fprintf(stderr, "lines end\n");
        m_pMain->quit = 1;
    }
}

// Must build the very format ShowTheText prints, since the two are compared as one block of text,
// which also checks the order of the lines.
std::string DrawnLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "line [" + l + "]\n";
    return out + "lines end\n";
}

// The globals are set before the child starts, because the hook reads them there. Comments are
// emptied for a help case so that text from an earlier case isn't put into the song.
void ExpectDrawn(const PageCase& c, ScreenId screen) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    if (screen == ScreenId::Help) WriteDataWithHelp(dir, c.text);
    g_screen = screen;
    g_comments = screen == ScreenId::Help ? "" : c.text;
    const rivtest::ChildResult r = rivtest::RunProgramIn(dir, ShowTheText);
    EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(DrawnLines(c.lines)), std::string::npos) << c.name << "\n" << r.err;
}

TEST(TextScreens, HelpLinesEndAtACrOrTheColumnLimit) {
    // The help column limit is 74: 80 characters give a line of 74 and a rest of 6, and that rest
    // appears only when a CR follows it. The leading ">" of a heading is not part of the drawn
    // text.
    const PageCase cases[] = {
        {"a last line without a CR is not drawn", ">Effects\r\nfirst\r\nlast without a CR", {"Effects", "first"}},
        {"the rest of a cut line without a CR is not drawn", std::string(80, 'x'), {std::string(74, 'x')}},
        {"a cut line ended by a CR is drawn in two", std::string(80, 'x') + "\r\n",
         {std::string(74, 'x'), std::string(6, 'x')}},
        {"a CR LF pair and a lone CR each end one line", "one\r\ntwo\rthree\r\n", {"one", "two", "three"}},
    };
    for (const PageCase& c : cases) ExpectDrawn(c, ScreenId::Help);
}

TEST(TextScreens, CommentLinesStartRightAfterTheCr) {
    // The limit here is 51, so 60 characters split into 51 and 9. In "one\r\ntwo\r" the second
    // line starts at the LF, which therefore stays in the drawn text as "\ntwo".
    const PageCase cases[] = {
        {"an LF after a CR begins the next line", "one\r\ntwo\r", {"one", "\ntwo"}},
        {"a last line without a CR is not drawn", "one\rtwo", {"one"}},
        {"a line of 60 characters and a CR is cut after 51", std::string(60, 'c') + "\r",
         {std::string(51, 'c'), std::string(9, 'c')}},
        {"without the CR only the first 51 are drawn", std::string(60, 'c'), {std::string(51, 'c')}},
    };
    for (const PageCase& c : cases) ExpectDrawn(c, ScreenId::SongInfo);
}

}  // namespace
