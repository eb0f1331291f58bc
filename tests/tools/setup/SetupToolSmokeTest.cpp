// SetupTool under the X display: shows its window, closes on request, and
// "Save" writes both files the tracker reads.
#include <gtest/gtest.h>

#include "app/config/GConfig.h"
#include "support/TestSupport.h"
#include "tests/tools/ToolSmoke.h"

// The tests drive the real window with one request and then look at the start folder: a save must
// leave both files readable, a plain close must leave the folder alone.
TEST(SetupToolSmoke, SaveWritesBothFiles) {
    if (!toolsmoke::HaveDisplay()) GTEST_SKIP() << "no X display";
    rivtest::TempDir start, logs;
    const toolsmoke::ToolRun r = toolsmoke::RunTool("SetupTool", start.path(), "save", logs.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("shown: Orvel Rivuved Config beta 0.81"), std::string::npos) << r.out;
    // The files are read back through GConfig, since existing is not enough: each has to parse
    // with result 0.
    GConfig back;
    EXPECT_EQ(back.ReadConfigFile(start.file("Orvel.cfg").c_str()), 0);
    EXPECT_EQ(back.ReadKeyFile(start.file("Keyb.cfg").c_str()), 0);
    EXPECT_FALSE(rivtest::ReadFileBytes(start.file("Keyb.cfg")).empty());
}

TEST(SetupToolSmoke, CloseWritesNothing) {
    if (!toolsmoke::HaveDisplay()) GTEST_SKIP() << "no X display";
    rivtest::TempDir start, logs;
    // One byte is no valid configuration, so any rewrite by the tool would show. The tool also has
    // to start and exit normally with such a file present.
    ASSERT_TRUE(rivtest::WriteFileBytes(start.file("Orvel.cfg"), {'x'}));
    const toolsmoke::ToolRun r = toolsmoke::RunTool("SetupTool", start.path(), "close", logs.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("shown: "), std::string::npos) << r.out;
    EXPECT_EQ(rivtest::ReadFileBytes(start.file("Orvel.cfg")), std::vector<uint8_t>{'x'});
    // ReadFileBytes gives an empty result here, so no key file was written either.
    EXPECT_TRUE(rivtest::ReadFileBytes(start.file("Keyb.cfg")).empty());
}
