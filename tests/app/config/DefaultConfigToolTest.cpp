// The build tool that lays the default settings files into the run folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "support/TestSupport.h"

namespace {

using rivtest::TempDir;

// The arguments are pasted into a shell command without quotes, so a path containing a space would
// arrive as two arguments. The tool's output is discarded, and the result is the raw status from
// system, which is zero when the tool exits with 0.
int RunTool(const std::string& args) {
    const std::string tool = std::string(RIV_BUILD_DIR) + "/app/write_default_config";
    return std::system((tool + " " + args + " >/dev/null 2>&1").c_str());
}

TEST(DefaultConfigTool, WritesTheDefaultsAndKeepsWhatIsThere) {
    TempDir dir;
    GConfig defaults;
    // The expected bytes come from a default GConfig saved here, so the test follows any change of
    // the defaults and fails only when the tool disagrees with them.
    ASSERT_EQ(defaults.SaveAll(dir.file("expect.cfg").c_str(), dir.file("expect.keys").c_str()), 0);
    const std::string run = dir.file("run");

    ASSERT_EQ(RunTool(run), 0);
    EXPECT_EQ(rivtest::ReadFileBytes(run + "/Orvel.cfg"), rivtest::ReadFileBytes(dir.file("expect.cfg")));
    EXPECT_EQ(rivtest::ReadFileBytes(run + "/Keyb.cfg"), rivtest::ReadFileBytes(dir.file("expect.keys")));

    // Settings saved by the tracker survive the next build.
    const std::vector<uint8_t> saved = {'#', 'M', 'O', 'D', 'E', ' ', '3', '\n'};
    ASSERT_TRUE(rivtest::WriteFileBytes(run + "/Orvel.cfg", saved));
    ASSERT_EQ(RunTool(run), 0);
    EXPECT_EQ(rivtest::ReadFileBytes(run + "/Orvel.cfg"), saved);

    ASSERT_EQ(RunTool("--force " + run), 0);
    EXPECT_EQ(rivtest::ReadFileBytes(run + "/Orvel.cfg"), rivtest::ReadFileBytes(dir.file("expect.cfg")));

    // Called without a folder, the tool must report failure.
    EXPECT_NE(RunTool(""), 0);
}

}  // namespace
