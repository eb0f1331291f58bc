// PlugEdition in a VST 2 host we did not write: Ardour's headless plug-in
// scanner, when Debian's ardour package is installed.
#include <gtest/gtest.h>

#include "tests/support/VstScanner.h"

namespace {

TEST(ForeignHost, ArdourScannerSeesOurInstrument) {
#ifdef RIV_SANITIZED
    GTEST_SKIP() << "a sanitizer build of the plug-in cannot load into a program built without it";
#endif
    const std::string scanner = rivtest::FindVstScanner();
    if (scanner.empty()) GTEST_SKIP() << "ardour-vst-scanner not installed (Debian package ardour)";
    const rivtest::VstScan scan = rivtest::ScanVstPlugin(scanner, RIV_PLUGEDITION);
    ASSERT_TRUE(scan.ran);
    EXPECT_EQ(scan.exitCode, 0) << scan.output;
    ASSERT_FALSE(scan.info.empty()) << scan.output;
    struct Want {
        const char* key;
        const char* value;
    };
    const Want wants[] = {
        {"name", "Orvel Rivuved"}, {"creator", "Rivuved"},     {"category", "Instrument"},
        {"n_inputs", "0"},         {"n_outputs", "32"},        {"n_midi_inputs", "1"},
        {"is_instrument", "1"},    {"can_process_replace", "1"}, {"has_editor", "0"},
    };
    for (const Want& w : wants) {
        const auto it = scan.info.find(w.key);
        ASSERT_NE(it, scan.info.end()) << w.key << "\n" << scan.output;
        EXPECT_EQ(it->second, w.value) << w.key;
    }
}

}  // namespace
