// The edition in hosts that end it in their own ways, each run in a process
// of its own by the tests' host program: it ends cleanly (no fault, no
// backup, no box) whether the host closes it, exits with it open or unloads
// it without closing it; a second instance is refused at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestSupport.h"
#include "tests/vsti/host/EditionFolder.h"
#include "tests/vsti/host/TestHostRun.h"

using vstitest::EditionFolder;

namespace {

constexpr int kRepeats = 2;  // the end raced with the frame loop: more than one try
// A refusal that does not wait, on a loaded machine.
constexpr double kRefusalMs = 5000.0;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HostEnd, EndsCleanlyHowEverTheHostEndsIt) {
    for (const char* mode : {"close", "exit", "unload"}) {
        for (const bool display : {false, true}) {
            if (display && !rivtest::BoxDisplayAround()) continue;
            for (int i = 0; i < kRepeats; ++i) {
                EditionFolder folder(RIV_PLUGEDITION, true);
                ASSERT_TRUE(folder.Ok());
                const rivtest::ShellRun run = vstitest::RunTestHost(folder, mode, display);
                const std::string what = std::string(mode) + (display ? " with a display" : " headless");
                EXPECT_TRUE(run.exited && run.code == 0) << what << ", code " << run.code << "\n" << run.output;
                EXPECT_NE(run.output.find("done"), std::string::npos) << what << "\n" << run.output;
                EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << what << "\n" << run.output;
                EXPECT_FALSE(std::filesystem::exists(folder.DataFile("backup.ovm"))) << what;
                EXPECT_FALSE(std::filesystem::exists(folder.DataFile("EditionBox.args")))
                    << what << ": a box was shown: " << ReadText(folder.DataFile("EditionBox.args"));
            }
        }
    }
}

TEST(HostEnd, ASecondInstanceIsRefusedAtOnce) {
    for (const bool display : {false, true}) {
        if (display && !rivtest::BoxDisplayAround()) continue;
        EditionFolder folder(RIV_PLUGEDITION, true);
        ASSERT_TRUE(folder.Ok());
        const rivtest::ShellRun run = vstitest::RunTestHost(folder, "second", display);
        const std::string what = display ? "with a display" : "headless";
        ASSERT_TRUE(run.exited && run.code == 0) << what << "\n" << run.output;
        EXPECT_NE(run.output.find("second=null"), std::string::npos) << what << "\n" << run.output;
        const size_t at = run.output.find("second_ms=");
        ASSERT_NE(at, std::string::npos) << run.output;
        // The box stays up unanswered: a refusal that waited for it never ends.
        EXPECT_LT(std::atof(run.output.c_str() + at + 10), kRefusalMs) << what;
        EXPECT_NE(run.output.find("Only 1 instance supported."), std::string::npos) << what << ": the text on stderr";
        if (!display) {
            EXPECT_FALSE(std::filesystem::exists(folder.DataFile("EditionBox.args"))) << "no box without a display";
            continue;
        }
        // The box program got the box, and none of the host's sockets or pipes.
        const std::string args = ReadText(folder.DataFile("EditionBox.args"));
        EXPECT_NE(args.find("Orvel Rivuved VSTi\nOnly 1 instance supported.\n"), std::string::npos) << args;
        EXPECT_TRUE(rivtest::WaitUntil([&] { return std::filesystem::exists(folder.DataFile("EditionBox.fds")); }));
        const std::string fds = ReadText(folder.DataFile("EditionBox.fds"));
        EXPECT_FALSE(fds.empty());
        EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
        EXPECT_EQ(fds.find("pipe:"), std::string::npos) << fds;
    }
}

}  // namespace
