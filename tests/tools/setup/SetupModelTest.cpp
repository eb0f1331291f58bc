// Setup tool model: device and rate lists per mode, the settings it edits,
// key capture and the files it saves.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "support/TestSupport.h"
#include "tools/setup/SetupModel.h"

using setup::DisplayCheck;
using setup::FolderButton;
using setup::FolderResult;
using setup::KeyBindingEditor;
using setup::PanelResult;
using setup::SetupModel;

namespace {

// Stands in for the machine's sound devices. The model keeps asking this object, so a test can
// change the public lists or panelOpens after construction and see the model react.
class FakeDevices final : public setup::SetupDevices {
public:
    std::vector<std::string> outputs{"Speakers", "Headphones"};
    std::vector<std::string> drivers{"JACK"};
    bool panelOpens = false;
    // -1 means no panel was ever asked for, which tells a request the model refused itself from
    // one that reached the devices.
    int panelIndex = -1;

    std::vector<std::string> OutputNames() override { return outputs; }
    std::vector<std::string> JackDriverNames() override { return drivers; }
    bool OpenControlPanel(int index) override {
        panelIndex = index;
        return panelOpens;
    }
};

// RateIndex() counts into these lists, so their order matters as much as their content: index 4 of
// kRingRates is 44100, index 1 of kWaveRates is 22050.
const std::vector<std::string> kRingRates{"8000", "11025", "22050", "32000", "44100", "48000", "96000"};
const std::vector<std::string> kDiskRates{"8000", "11025", "22050", "32000", "44100", "48000", "96000", "192000"};
const std::vector<std::string> kWaveRates{"11025", "22050", "44100"};

// A start folder whose Orvel.cfg holds the given sound settings.
void WriteSound(const rivtest::TempDir& dir, int mode, int device, int rate) {
    GConfig c;
    // The cast takes numbers outside the enum too, which lets a test write MODE 7 and see how
    // loading treats it.
    c.MODE = ModeSetting(mode);
    c.NUM_DEVICE = device;
    c.SAMPLERATE = rate;
    // A failing ASSERT here leaves only this helper; the calling test runs on and then fails on
    // its own checks.
    ASSERT_EQ(c.SaveAll(dir.file("Orvel.cfg").c_str(), dir.file("Keyb.cfg").c_str()), 0);
}

}  // namespace

TEST(SetupModel, RefreshPerMode) {
    // mode, device and rate go into the file before Load. The other fields are what the model must
    // show afterwards and what Save must write back.
    struct Case {
        const char* name;
        int mode, device, rate;
        std::vector<std::string> devices, rates;
        int rateIndex, savedMode, savedDevice, savedRate;
    };
    const std::vector<std::string> outs{"Speakers", "Headphones"};
    // Out-of-range values are replaced on Load, and the replacement is what gets saved: device 5
    // with two outputs becomes 0, and rate 12345 becomes index 0, 8000. The exception is 192000 in
    // mode 0: it keeps its rate although index 7 is one past the seven entries of kRingRates. The
    // modes without sound or with JACK offer one fixed entry and save 44100 and device 0 whatever
    // the file held.
    const Case cases[] = {
        {"ring primary keeps 48000", 0, 1, 48000, outs, kRingRates, 5, 0, 1, 48000},
        {"ring secondary clamps the device", 1, 5, 96000, outs, kRingRates, 6, 1, 0, 96000},
        {"ring buffer beyond its list keeps the rate", 0, 0, 192000, outs, kRingRates, 7, 0, 0, 192000},
        {"unknown rate takes the first", 0, 0, 12345, outs, kRingRates, 0, 0, 0, 8000},
        {"wave queue finds 22050", 2, 1, 22050, outs, kWaveRates, 1, 2, 1, 22050},
        {"wave queue without the rate", 2, 0, 48000, outs, kWaveRates, 0, 2, 0, 11025},
        {"no sound", 3, 1, 22050, {"None"}, {"44100"}, 0, 3, 0, 44100},
        {"disk writer lists 192000", 4, 1, 192000, {"None"}, kDiskRates, 7, 4, 0, 192000},
        {"JACK", 5, 0, 22050, {"JACK"}, {"Use ControlPanel"}, 0, 5, 0, 44100},
        {"MODE 7 is mode 0", 7, 0, 44100, outs, kRingRates, 4, 0, 0, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder, devices and model are new for each case, so no corrected value from one case can
        // help the next.
        rivtest::TempDir dir;
        WriteSound(dir, c.mode, c.device, c.rate);
        FakeDevices devices;
        SetupModel m(devices, dir.path());
        m.Load();
        EXPECT_EQ(m.Devices(), c.devices);
        EXPECT_EQ(m.Rates(), c.rates);
        EXPECT_EQ(m.RateIndex(), c.rateIndex);
        EXPECT_EQ(m.Mode(), c.savedMode);
        // Nothing is selected between Load and Save, so any difference between the written and the
        // saved settings comes from Load alone.
        ASSERT_TRUE(m.Save());
        GConfig back;
        ASSERT_EQ(back.ReadConfigFile(dir.file("Orvel.cfg").c_str()), 0);
        EXPECT_EQ(int(back.MODE), c.savedMode);
        EXPECT_EQ(back.NUM_DEVICE, c.savedDevice);
        EXPECT_EQ(back.SAMPLERATE, c.savedRate);
    }
}

TEST(SetupModel, ModeOrDeviceChangeTakesTheFirstRate) {
    rivtest::TempDir dir;
    WriteSound(dir, 2, 0, 44100);
    FakeDevices devices;
    SetupModel m(devices, dir.path());
    m.Load();
    // 44100 is the third entry of kWaveRates. Starting from an index other than 0 makes the reset
    // below visible.
    ASSERT_EQ(m.RateIndex(), 2);

    m.SelectMode(int(ModeSetting::DiskWriter));
    EXPECT_EQ(m.RateIndex(), 0);
    EXPECT_EQ(m.Config().SAMPLERATE, 8000);
    EXPECT_EQ(m.Rates(), kDiskRates);

    m.SelectMode(int(ModeSetting::DirectSoundPrimary));
    // Moves the rate off the first entry again, so that the device change has something to reset.
    m.SelectRate(4);
    EXPECT_EQ(m.Config().SAMPLERATE, 44100);
    // Choosing a device drops the chosen rate, 44100 back to 8000 here. Code that sets both must
    // therefore pick the device first and the rate last.
    m.SelectDevice(1);
    EXPECT_EQ(m.Device(), 1);
    EXPECT_EQ(m.RateIndex(), 0);
    EXPECT_EQ(m.Config().SAMPLERATE, 8000);

    // A mode number past the known ones falls back to 0, as MODE 7 does when it is read from a
    // file.
    m.SelectMode(9);
    EXPECT_EQ(m.Mode(), 0);
}

TEST(SetupModel, DeviceListFollowsTheMachine) {
    rivtest::TempDir dir;
    WriteSound(dir, 0, 1, 44100);
    FakeDevices devices;
    // The file names device 1, but one output leaves only index 0, so Load has to bring the number
    // down.
    devices.outputs = {"Only one"};
    SetupModel m(devices, dir.path());
    m.Load();
    EXPECT_EQ(m.Devices(), std::vector<std::string>{"Only one"});
    EXPECT_EQ(m.Device(), 0);

    // The list grows after Load. Both names can only appear if the model asks the devices again
    // instead of using what it saw earlier.
    devices.drivers = {"JACK", "Second"};
    m.SelectMode(int(ModeSetting::Asio));
    m.SelectDevice(1);
    EXPECT_EQ(m.Devices(), (std::vector<std::string>{"JACK", "Second"}));
    EXPECT_EQ(m.Device(), 1);
}

TEST(SetupModel, WaitTimeFromTheField) {
    // The number is read from the leading digits and reading stops at the first other character,
    // so "12\n99" gives 12 and "7ms" gives 7. The result is held within 0 to 200: "500" is stored
    // as 200 and "-3" as 0. Text without leading digits, or none at all, counts as 0.
    struct Case {
        const char* text;
        int stored;
    } cases[] = {
        {"500", 200}, {"letters", 0}, {"42", 42}, {"-3", 0}, {"12\n99", 12}, {"", 0}, {"200", 200}, {"7ms", 7},
    };
    FakeDevices devices;
    // One model serves all cases, so "letters" must really store 0 over the 200 left by "500";
    // ignoring bad text would fail.
    SetupModel m(devices, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m.SetWaitTimeText(c.text);
        EXPECT_EQ(m.Config().WAIT_TIME, c.stored);
        // The field shows the stored number, not what was typed.
        EXPECT_EQ(m.WaitTimeText(), std::to_string(c.stored));
    }
}

TEST(SetupModel, DisplayChecksAndDepth) {
    FakeDevices devices;
    SetupModel m(devices, "");
    m.Config().flags = 0;
    // This box is the inverse of its flag: with LOADGFX_AT_INIT clear it reads as checked, and
    // unchecking it sets the bit. The other boxes used here set their flag when checked.
    EXPECT_TRUE(m.IsChecked(DisplayCheck::LoadGfxWhenNeeded));
    m.SetChecked(DisplayCheck::LoadGfxWhenNeeded, false);
    EXPECT_TRUE(m.Config().HasFlag(GConfig::LOADGFX_AT_INIT));
    m.SetChecked(DisplayCheck::ForceToBlit, true);
    m.SetChecked(DisplayCheck::HardwareMouse, true);
    m.SetChecked(DisplayCheck::FullScreen, true);
    // Comparing the whole word also catches a box that touches a bit other than its own.
    EXPECT_EQ(m.Config().flags, uint32_t(GConfig::FORCE_TO_BLIT | GConfig::HARDWARE_MOUSE | GConfig::FULLSCREEN |
                                          GConfig::LOADGFX_AT_INIT));
    m.SetChecked(DisplayCheck::FullScreen, false);
    EXPECT_FALSE(m.IsChecked(DisplayCheck::FullScreen));
    m.SetFullscreenBits(0);
    EXPECT_EQ(m.Config().FULLSCREEN_BITS, 0);
}

TEST(SetupModel, ControlPanelNeedsTheJackMode) {
    rivtest::TempDir dir;
    WriteSound(dir, 0, 0, 44100);
    FakeDevices devices;
    SetupModel m(devices, dir.path());
    m.Load();
    // Outside the JACK mode the request must end in the model; the untouched panelIndex proves
    // that the devices were not asked.
    EXPECT_EQ(m.OpenControlPanel(), PanelResult::NotJackMode);
    EXPECT_EQ(devices.panelIndex, -1);
    m.SelectMode(int(ModeSetting::Asio));
    // Now the call goes through with the selected device's index, 0. The fake still refuses, so
    // this is Failed and not NotJackMode.
    EXPECT_EQ(m.OpenControlPanel(), PanelResult::Failed);
    EXPECT_EQ(devices.panelIndex, 0);
    devices.panelOpens = true;
    EXPECT_EQ(m.OpenControlPanel(), PanelResult::Opened);
}

TEST(SetupModel, JackDriverHasNoPanelToOpen) {
    // Uses the real device layer instead of the fake. A listed index and the one just past the
    // list both have to answer false.
    std::unique_ptr<setup::SetupDevices> system = setup::CreateSystemDevices();
    const std::vector<std::string> names = system->JackDriverNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "JACK");
    EXPECT_FALSE(system->OpenControlPanel(0));
    EXPECT_FALSE(system->OpenControlPanel(int(names.size())));
}

TEST(SetupModel, FoldersAreBoundedToTheirSettings) {
    FakeDevices devices;
    SetupModel m(devices, "");
    EXPECT_EQ(m.SetFolder(FolderButton::Module, "/music/songs"), FolderResult::Set);
    EXPECT_STREQ(m.Config().DIRECTORY[GConfig::DIRECTORY_MODULE], "/music/songs");
    EXPECT_EQ(m.SetFolder(FolderButton::Synth, "/music/synths"), FolderResult::Set);
    EXPECT_STREQ(m.Config().DIRECTORY[GConfig::DIRECTORY_SYNTH], "/music/synths");
    // The skin button has no folder setting behind it: the path is refused with a result of its
    // own and the text stays empty.
    EXPECT_EQ(m.SetFolder(FolderButton::Skin, "/skins"), FolderResult::NoSetting);
    EXPECT_EQ(m.FolderText(FolderButton::Skin), "");

    // kPathSize counts the terminating zero, so the longest path that fits has one character less.
    const std::string longest(GConfig::kPathSize - 1, 'a');
    EXPECT_EQ(m.SetFolder(FolderButton::Game, longest), FolderResult::Set);
    EXPECT_EQ(m.FolderText(FolderButton::Game), longest);
    // One character too many is refused as a whole, not cut short, and the folder set before stays
    // in place.
    EXPECT_EQ(m.SetFolder(FolderButton::Game, longest + "b"), FolderResult::TooLong);
    EXPECT_EQ(m.FolderText(FolderButton::Game), longest);
    EXPECT_EQ(m.SetFolder(FolderButton::Visual, "/short"), FolderResult::Set);
    // A shorter path over a longer one must leave none of the old characters behind: "/s" and not
    // "/short".
    EXPECT_EQ(m.SetFolder(FolderButton::Visual, "/s"), FolderResult::Set);
    EXPECT_EQ(m.FolderText(FolderButton::Visual), "/s");
}

TEST(SetupModel, WheelActions) {
    FakeDevices devices;
    SetupModel m(devices, "");
    m.SetWheelAction(1, 3);
    EXPECT_EQ(m.Config().MOUSE[1], 3);
    // Action 4 and wheel slot 4 are both out of range and are ignored without a message, so slot 1
    // keeps its 3.
    m.SetWheelAction(1, 4);
    m.SetWheelAction(4, 1);
    EXPECT_EQ(m.WheelAction(1), 3);
    EXPECT_STREQ(setup::kWheelActionNames[1], "DiskOptions/Help/SongInfo");
}

TEST(SetupModel, KeyNames) {
    // The codes are the key table's own numbering, not SDL scancodes: 0 is A here, while SDL gives
    // A the number 4. A code without a name is shown as its number, as with 88 and 120, but 99 has
    // the text "No Key".
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0, "A"}, {35, "9"}, {36, ","}, {54, "Left Shift"}, {57, "Right Control"}, {66, "Alt Gr"},
        {77, "Numpad Subtract"}, {88, "88"}, {98, "Right Enter"}, {99, "No Key"}, {120, "120"},
    };
    for (const Case& c : cases) EXPECT_EQ(setup::GetKeyName(c.code), c.name) << c.code;
}

TEST(SetupModel, RoundTripKeepsTheTrackersFiles) {
    rivtest::TempDir made;
    {
        GConfig c;
        c.MODE = ModeSetting::Asio;
        // Must be 44100: Load sets that rate in the JACK mode, so any other value would come back
        // changed and break the byte comparison.
        c.SAMPLERATE = 44100;
        std::strcpy(c.DIRECTORY[GConfig::DIRECTORY_SAMPLE], "/home/me/samples");
        c.SetSkinName("Blue.ovs");
        c.AMPLIFICATION = 0.55f;
        // One binding that was edited by hand, so the key file is not just the default table.
        c.keyTable.Get(7)->key = 12;
        c.keyTable.Get(7)->alt = 1;
        ASSERT_EQ(c.SaveAll(made.file("Orvel.cfg").c_str(), made.file("Keyb.cfg").c_str()), 0);
    }
    // Runs once over the files of the run folder and once over the ones made above. Both are
    // copied first, since Save writes into the model's folder.
    for (const std::string& folder : {std::string(RIV_RUN_DIR), made.path()}) {
        SCOPED_TRACE(folder);
        const auto cfg = rivtest::ReadFileBytes(folder + "/Orvel.cfg");
        const auto keys = rivtest::ReadFileBytes(folder + "/Keyb.cfg");
        ASSERT_FALSE(cfg.empty());
        ASSERT_FALSE(keys.empty());
        rivtest::TempDir copy;
        ASSERT_TRUE(rivtest::WriteFileBytes(copy.file("Orvel.cfg"), cfg));
        ASSERT_TRUE(rivtest::WriteFileBytes(copy.file("Keyb.cfg"), keys));
        FakeDevices devices;
        // Load resets a device number beyond the list to 0, which would alter the saved file.
        // Three outputs leave room for numbers up to 2.
        devices.outputs = {"One", "Two", "Three"};
        SetupModel m(devices, copy.path());
        m.Load();
        ASSERT_TRUE(m.Save());
        // Bytes are compared, not settings, so everything the model does not edit has to survive
        // Load and Save as well.
        EXPECT_EQ(rivtest::ReadFileBytes(copy.file("Orvel.cfg")), cfg);
        EXPECT_EQ(rivtest::ReadFileBytes(copy.file("Keyb.cfg")), keys);
    }
}

TEST(SetupModel, MissingFilesGiveDefaultsAndSaveWritesBoth) {
    rivtest::TempDir dir;
    FakeDevices devices;
    {
        // Only the key file exists. A missing Orvel.cfg must not keep the bindings from being
        // read, and the changed key 20 shows whether they were.
        GConfig keysOnly;
        keysOnly.keyTable.Get(3)->key = 20;
        ASSERT_EQ(keysOnly.WriteKeyFile(dir.file("Keyb.cfg").c_str()), 0);
    }
    SetupModel m(devices, dir.path());
    m.Load();
    EXPECT_EQ(m.Mode(), int(ModeSetting::WaveOut));
    EXPECT_EQ(m.Config().keyTable.Get(3)->key, 20u);
    ASSERT_TRUE(m.Save());
    GConfig back;
    // LoadAll returns 0 only when it could read what Save wrote, so this covers the Orvel.cfg that
    // did not exist before.
    EXPECT_EQ(back.LoadAll(dir.file("Orvel.cfg").c_str(), dir.file("Keyb.cfg").c_str()), 0);
    EXPECT_EQ(back.keyTable.Get(3)->key, 20u);
}

TEST(SetupModel, SaveThatCannotWriteSaysSo) {
    rivtest::TempDir dir;
    FakeDevices devices;
    // The folder is never created. Load has to get through that, and Save has to report it through
    // its return value.
    SetupModel m(devices, dir.file("missing-folder"));
    m.Load();
    EXPECT_FALSE(m.Save());
}

namespace {

// One key event as the editor receives it. altGr is handed to FeedKey as its own argument, next to
// the scancode.
struct Press {
    int scancode;
    bool down;
    bool altGr = false;
};

}  // namespace

TEST(KeyBindingEditor, AssignNewFromTheKeysPressed) {
    struct Case {
        const char* name;
        std::vector<Press> keys;
        const char* text;  // nullptr: the binding stays as it was
    };
    // The text lists Ctrl, Alt, Shift and then the key, whatever the order of pressing. Left
    // Control, Left Shift and Left Alt act as modifiers, but Right Control is an ordinary key. Of
    // several ordinary keys the last one pressed wins: Right Control then K gives "K", K then
    // Right Control gives "Right Control". Releases during a capture take nothing away.
    const Case cases[] = {
        {"Left Control then K", {{SDL_SCANCODE_LCTRL, true}, {SDL_SCANCODE_K, true}, {SDL_SCANCODE_K, false},
                                 {SDL_SCANCODE_LCTRL, false}}, "Ctrl + K"},
        {"Right Control then K", {{SDL_SCANCODE_RCTRL, true}, {SDL_SCANCODE_K, true}}, "K"},
        {"K then Right Control", {{SDL_SCANCODE_K, true}, {SDL_SCANCODE_RCTRL, true}}, "Right Control"},
        {"Shift and Alt with F1", {{SDL_SCANCODE_LSHIFT, true}, {SDL_SCANCODE_LALT, true}, {SDL_SCANCODE_F1, true}},
         "Alt + Shift + F1"},
        {"AltGr is Left Control with Right Alt", {{SDL_SCANCODE_RALT, true, true}, {SDL_SCANCODE_K, true}},
         "Ctrl + K"},
        {"nothing pressed", {}, nullptr},
        {"only a release", {{SDL_SCANCODE_K, false}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyCommandTable table;
        KeyCommand* play = table.Get(1);
        // The binding starts with modifiers set. The case that ends in a plain "K" therefore shows
        // that a capture replaces the old modifiers too and does not add to them.
        play->ctrl = 1;
        play->shift = 1;
        KeyBindingEditor editor(table);
        editor.SelectCategory(int(play->category));
        // Rows count within the selected category, so the row of command 1 has to be searched; the
        // command number itself is no row.
        int row = 0;
        while (row < int(editor.Actions().size()) && editor.Actions()[size_t(row)].command != 1) ++row;
        ASSERT_LT(row, int(editor.Actions().size()));
        editor.SelectRow(row);
        const std::string before = editor.BindingText();

        editor.FeedKey(SDL_SCANCODE_Q, true, false, 1);  // before the button: not part of the binding
        editor.FeedKey(SDL_SCANCODE_Q, false, false, 2);
        editor.BeginCapture();
        // The times keep rising from the two Q events above, so the editor sees the events in a
        // believable order.
        uint32_t t = 10;
        for (const Press& p : c.keys) editor.FeedKey(p.scancode, p.down, p.altGr, t++);
        editor.FinishCapture();
        EXPECT_EQ(editor.BindingText(), c.text ? std::string(c.text) : before);
        // Holds for the cases without a usable key press as well: finishing always ends the
        // capture, even when the binding stays unchanged.
        EXPECT_FALSE(editor.IsCapturing());
    }
}

TEST(KeyBindingEditor, CategoriesListTheirCommandsInTableOrder) {
    KeyCommandTable table;
    KeyBindingEditor editor(table);
    EXPECT_EQ(KeyBindingEditor::CategoryName(0), "Miscellaneus");
    EXPECT_EQ(KeyBindingEditor::CategoryName(9), "Sample Editor");
    size_t total = 0;
    for (int c = 0; c < KeyBindingEditor::kCategoryCount; ++c) {
        editor.SelectCategory(c);
        int last = -1;
        for (const KeyBindingEditor::Action& a : editor.Actions()) {
            // Strictly rising numbers rule out doubles within a category. Together with the
            // category check and the total at the end, this shows that each command is listed
            // exactly once.
            EXPECT_GT(a.command, last);
            last = a.command;
            EXPECT_EQ(table.Get(a.command)->category, uint32_t(c));
            EXPECT_EQ(a.name, table.Get(a.command)->name);
        }
        // Selecting a category also selects its first row, or -1 when it has none, so a row chosen
        // earlier does not carry over.
        EXPECT_EQ(editor.SelectedRow(), editor.Actions().empty() ? -1 : 0);
        total += editor.Actions().size();
    }
    EXPECT_EQ(total, size_t(kKeyCommandCount));
}

TEST(KeyBindingEditor, BindingTextOrderAndReset) {
    KeyCommandTable table;
    KeyCommand* k = table.Get(0);
    // A copy, not a pointer: the entry is overwritten below and the reset has to be compared with
    // its first values.
    const KeyCommand original = *k;
    // 150 has no key name, so the text ends in the number itself.
    k->key = 150;
    k->ctrl = k->alt = k->shift = 1;
    EXPECT_EQ(setup::BindingText(*k), "Ctrl + Alt + Shift + 150");
    KeyBindingEditor editor(table);
    editor.SelectCategory(int(k->category));
    editor.ResetAllKeys();
    // The editor works on the caller's table, so the reset shows up here without any saving step.
    EXPECT_EQ(table.Get(0)->key, original.key);
    EXPECT_EQ(setup::BindingText(*table.Get(0)), setup::BindingText(original));
    EXPECT_FALSE(editor.Actions().empty());
}
