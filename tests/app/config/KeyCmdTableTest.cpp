// The named key commands keep the numbers, names and default keys Keyb.cfg holds.
#include <gtest/gtest.h>

#include <string>

#include "app/config/KeyCommand.h"
#include "app/input/Input.h"

namespace {

// Keyb.cfg identifies a command by its number alone, so renumbering the enum would attach the
// bindings in existing files to other commands. A new command must not shift these values.
TEST(KeyCmdTable, NamedCommandsKeepTheirNumbersNamesAndKeys) {
    const struct {
        KeyCmd command;
        int number;
        const char* name;
        // Zero here means the key isn't checked, not that the command has no key. Zero is also a
        // real key code, so a command bound to it can't be checked through this column.
        uint32_t key;
        bool ctrl;
    } cases[] = {
        {KeyCmd::PlaySong, 0, "Play Song", 57, false},
        {KeyCmd::DeleteInstrument, 48, "Delete Instrument", 38, false},
        {KeyCmd::LowerC0, 56, "C0", 0, false},
        {KeyCmd::UpperC1, 73, "C1", 0, false},
        {KeyCmd::HexDigit0, 98, "0", 0, false},
        {KeyCmd::HexDigitF, 113, "F", 0, false},
        {KeyCmd::MenuDiskOp, 144, "Menu Disk Op.", 0, true},
        {KeyCmd::MenuZap, 204, "Menu Zap", kKeyA + 25, true},
        {KeyCmd::MenuSynth, 209, "Menu Synth", 9, true},
    };
    KeyCommandTable table;
    for (const auto& c : cases) {
        EXPECT_EQ(CommandNumber(c.command), c.number) << c.name;
        const KeyCommand* k = table.Get(c.number);
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_EQ(std::string(k->name), c.name);
        if (c.key) {
            EXPECT_EQ(k->key, c.key) << c.name;
        }
        // The modifier is compared in every row, including those whose key is skipped.
        EXPECT_EQ(k->ctrl != 0, c.ctrl) << c.name;
    }
}

}  // namespace
