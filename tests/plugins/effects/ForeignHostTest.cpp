// EchoBank in a VST 2 host we did not write: Ardour's headless plug-in scanner,
// when Debian's ardour package is installed.
#include <gtest/gtest.h>

#include "tests/support/VstScanner.h"

namespace {

TEST(ForeignHost, ArdourScannerOpensEchoBank) {
#ifdef RIV_SANITIZED
    GTEST_SKIP() << "a sanitizer build of the plug-in cannot load into a program built without it";
#endif
    const std::string scanner = rivtest::FindVstScanner();
    if (scanner.empty()) GTEST_SKIP() << "ardour-vst-scanner not installed (Debian package ardour)";
    const rivtest::VstScan scan = rivtest::ScanVstPlugin(scanner, RIV_PLUGIN_EchoBank);
    ASSERT_TRUE(scan.ran);
    EXPECT_EQ(scan.exitCode, 0) << scan.output;
    ASSERT_FALSE(scan.info.empty()) << scan.output;
    // Our own name and maker, the delay's stereo pins and its replacing entry.
    EXPECT_EQ(scan.info.at("name"), "EchoBank");
    EXPECT_EQ(scan.info.at("creator"), "Rivuved");
    EXPECT_EQ(scan.info.at("category"), "Effect");
    EXPECT_EQ(scan.info.at("n_inputs"), "2");
    EXPECT_EQ(scan.info.at("n_outputs"), "2");
    EXPECT_EQ(scan.info.at("can_process_replace"), "1");
}

}  // namespace
