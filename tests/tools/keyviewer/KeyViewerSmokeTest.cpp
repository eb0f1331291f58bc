// KeyViewer under the X display: shows the run folder's bindings, exports, and
// closes on request; a missing key file gives its message.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "tests/tools/ToolSmoke.h"

// The tests start the tool in a fresh folder and judge it from outside, by its exit code, its
// captured output and the file it leaves behind. Without an X display they skip instead of
// failing.
TEST(KeyViewerSmoke, ShowsExportsAndCloses) {
    if (!toolsmoke::HaveDisplay()) GTEST_SKIP() << "no X display";
    rivtest::TempDir start, logs;
    const auto keys = rivtest::ReadFileBytes(std::string(RIV_RUN_DIR) + "/Keyb.cfg");
    ASSERT_FALSE(keys.empty());
    // The bindings are copied so that the exported keyb.html lands in the temporary folder and the
    // run folder stays as it was.
    ASSERT_TRUE(rivtest::WriteFileBytes(start.file("Keyb.cfg"), keys));
    const toolsmoke::ToolRun r = toolsmoke::RunTool("KeyViewer", start.path(), "single-html,close", logs.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("shown: Orvel Keyboard Viewer"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Notification: Done!"), std::string::npos) << r.err;
    const auto html = rivtest::ReadFileBytes(start.file("keyb.html"));
    EXPECT_NE(std::string(html.begin(), html.end()).find("<td>Play Song</td>"), std::string::npos);
}

TEST(KeyViewerSmoke, MissingFileShowsTheMessage) {
    if (!toolsmoke::HaveDisplay()) GTEST_SKIP() << "no X display";
    rivtest::TempDir start, logs;
    const toolsmoke::ToolRun r = toolsmoke::RunTool("KeyViewer", start.path(), "close", logs.path());
    // A missing Keyb.cfg still ends with exit code 0, so only the text on the error stream tells
    // this run from a good one.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("shown: "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Error: Can't open file."), std::string::npos) << r.err;
}
