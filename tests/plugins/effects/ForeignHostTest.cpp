// EchoBank in a VST 2 host we did not write: Ardour's headless plug-in scanner,
// when Debian's ardour package is installed. A sanitizer build gives it the
// plain build's library (RIV_FOREIGN_HOST_BUILD, as scripts/test does).
#include <gtest/gtest.h>

#include "tests/support/VstScanner.h"

namespace {

TEST(ForeignHost, ArdourScannerOpensEchoBank) {
    const std::string library = rivtest::ForeignHostLibrary(RIV_PLUGIN_EchoBank);
    if (library.empty())
        RIV_FOREIGN_HOST_MISSING("a sanitizer build's plug-in cannot load into Ardour: set RIV_FOREIGN_HOST_BUILD");
    const std::string scanner = rivtest::FindVstScanner();
    if (scanner.empty()) RIV_FOREIGN_HOST_MISSING("ardour-vst-scanner not installed (Debian package ardour)");
    const rivtest::VstScan scan = rivtest::ScanVstPlugin(scanner, library);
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
