/*
 * Holds the sound, display, folder and mouse-wheel settings for a setup program, and rebinds key
 * commands. SetupModel loads the settings and key files; its mode, device and rate setters change
 * a value and call Refresh, which rebuilds the device and rate lists and corrects stored values.
 * The rate is held as an index into the current list, so it is looked up from the loaded value
 * before the first Refresh. In KeyBindingEditor a category fills the list of actions, a row picks
 * one, and the keys fed between BeginCapture and FinishCapture become its binding.
 */
#include "tools/setup/SetupModel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/input/Input.h"

namespace setup {

const char* const kModeNames[kModeCount] = {
    "SDL ring buffer (primary)", "SDL ring buffer (secondary)", "SDL wave queue", "No sound",
    "Disk writer (diskwritter.raw)", "JACK",
};

const char* const kWheelActionNames[kWheelActionCount] = {
    "None", "DiskOptions/Help/SongInfo", "Pattern", "Instruments/Synths",
};

const char* const kWheelBindingNames[GConfig::kMouseBindings] = {
    "Wheel", "Ctrl+Wheel", "Alt+Wheel", "Shift+Wheel",
};

const char* const kFolderButtonNames[kFolderButtonCount] = {
    "Module", "Instrument", "Sample", "Synth", "FX", "Visual", "Game", "Skin",
};

namespace {

constexpr int32_t kFullRates[] = {8000, 11025, 22050, 32000, 44100, 48000, 96000, 192000};
constexpr int kRingBufferRateCount = 7;  // the ring-buffer modes stop at 96000
constexpr int32_t kWaveQueueRates[] = {11025, 22050, 44100};
constexpr int32_t kFixedRate = 44100;
constexpr const char* kControlPanelRate = "Use ControlPanel";
constexpr const char* kNoDevice = "None";

std::string Path(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// Settings folder of each button; Skin has none.
int DirectoryOf(FolderButton button) {
    switch (button) {
    case FolderButton::Module: return GConfig::DIRECTORY_MODULE;
    case FolderButton::Instrument: return GConfig::DIRECTORY_INSTRUMENT;
    case FolderButton::Sample: return GConfig::DIRECTORY_SAMPLE;
    case FolderButton::Synth: return GConfig::DIRECTORY_SYNTH;
    case FolderButton::Fx: return GConfig::DIRECTORY_FX;
    case FolderButton::Visual: return GConfig::DIRECTORY_VISUAL;
    case FolderButton::Game: return GConfig::DIRECTORY_GAME;
    case FolderButton::Skin: break;
    }
    // Callers take -1 as no setting and must test for it before indexing DIRECTORY.
    return -1;
}

GConfig::Flag FlagOf(DisplayCheck check) {
    switch (check) {
    case DisplayCheck::ForceToBlit: return GConfig::FORCE_TO_BLIT;
    case DisplayCheck::HardwareMouse: return GConfig::HARDWARE_MOUSE;
    case DisplayCheck::FullScreen: return GConfig::FULLSCREEN;
    case DisplayCheck::LoadGfxWhenNeeded: break;
    }
    // The check box says when needed and the flag says at start, so IsChecked and SetChecked turn
    // the value round for this one.
    return GConfig::LOADGFX_AT_INIT;
}

}  // namespace

std::string GetKeyName(uint32_t code) {
    static const char* const kNames[kKeyCodeCount] = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
        "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ",",
        "Enter", "Numpad Supr", "Grave", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
        "F11", "F12", "Home", "End", "Left Shift", "Right Shift", "Left Control", "Right Control",
        "Left Alt", "Right Alt", "Up", "Down", "Tab", "Right", "Left", "Space", "Alt Gr", "Alt",
        "Delete", "Caps", "Back", "Insert", "Page Up", "Page Down", "NumLock", "Numpad Divide",
        "Numpad Multiply", "Numpad Subtract", "Numpad 0", "Numpad 1", "Numpad 2", "Numpad 3",
        "Numpad 4", "Numpad 5", "Numpad 6", "Numpad 7", "Numpad 8", "Numpad 9", "88", "89", "90",
        "91", "92", "93", "94", "95", "96", "97", "Right Enter", "No Key",
    };
    // An unsigned code needs no lower bound. 0 gives A, 88 gives 88 from the table, and 100 or
    // more is written in decimal.
    if (code < uint32_t(kKeyCodeCount)) return kNames[code];
    return std::to_string(code);
}

std::string BindingText(const KeyCommand& command) {
    std::string text;
    if (command.ctrl) text += "Ctrl + ";
    if (command.alt) text += "Alt + ";
    if (command.shift) text += "Shift + ";
    return text + GetKeyName(command.key);
}

SetupModel::SetupModel(SetupDevices& devices, std::string folder)
    : m_system(devices), m_folder(std::move(folder)) {}

void SetupModel::Load() {
    // Defaults go in first so that a missing file leaves something to start from.
    m_config.SetDefaults();
    // Each file on its own: a missing settings file still lets the key file in.
    m_config.ReadConfigFile(Path(m_folder, kConfigFileName).c_str());
    m_config.ReadKeyFile(Path(m_folder, kKeyFileName).c_str());
    // Must run before Refresh, which writes SAMPLERATE from m_rateIndex; with a stale index the
    // loaded rate would be overwritten.
    InitialRateIndex();
    Refresh();
}

bool SetupModel::Save() const {
    return m_config.SaveAll(Path(m_folder, kConfigFileName).c_str(), Path(m_folder, kKeyFileName).c_str()) == 0;
}

// Turns the loaded rate into its place in the list for the loaded mode: 22050 is 1 for the wave
// queue and 2 in the full list. A rate not listed becomes 0, and Refresh then replaces it with the
// first rate.
void SetupModel::InitialRateIndex() {
    m_rateIndex = 0;
    const int32_t rate = m_config.SAMPLERATE;
    switch (m_config.MODE) {
    case ModeSetting::WaveOut: {
        const auto* it = std::find(std::begin(kWaveQueueRates), std::end(kWaveQueueRates), rate);
        if (it != std::end(kWaveQueueRates)) m_rateIndex = int(it - std::begin(kWaveQueueRates));
        break;
    }
    case ModeSetting::NoSound:
    case ModeSetting::Asio:
        break;
    default: {
        const auto* it = std::find(std::begin(kFullRates), std::end(kFullRates), rate);
        if (it != std::end(kFullRates)) m_rateIndex = int(it - std::begin(kFullRates));
        break;
    }
    }
}

// Brings lists and settings in line with the mode. The order counts: the mode is corrected first
// because both switches depend on it, and the rate is written last because it needs the new list.
void SetupModel::Refresh() {
    if (Mode() < 0 || Mode() >= kModeCount) m_config.MODE = ModeSetting::DirectSoundPrimary;

    m_devices.clear();
    switch (m_config.MODE) {
    case ModeSetting::DirectSoundPrimary:
    case ModeSetting::DirectSoundSecondary:
    case ModeSetting::WaveOut:
        m_devices = m_system.OutputNames();
        if (m_config.NUM_DEVICE < 0 || m_config.NUM_DEVICE >= int32_t(m_devices.size())) m_config.NUM_DEVICE = 0;
        break;
    case ModeSetting::NoSound:
    case ModeSetting::DiskWriter:
        m_devices = {kNoDevice};
        m_config.NUM_DEVICE = 0;
        break;
    case ModeSetting::Asio:
        m_devices = m_system.JackDriverNames();
        break;
    }

    m_rates.clear();
    m_rateValues.clear();
    switch (m_config.MODE) {
    case ModeSetting::DirectSoundPrimary:
    case ModeSetting::DirectSoundSecondary:
        m_rateValues.assign(kFullRates, kFullRates + kRingBufferRateCount);
        break;
    case ModeSetting::WaveOut:
        m_rateValues.assign(std::begin(kWaveQueueRates), std::end(kWaveQueueRates));
        break;
    case ModeSetting::NoSound:
        m_rateValues = {kFixedRate};
        break;
    case ModeSetting::DiskWriter:
        m_rateValues.assign(std::begin(kFullRates), std::end(kFullRates));
        break;
    case ModeSetting::Asio:
        // This mode shows a text in place of numbers and leaves m_rateValues empty, so the bounds
        // test at the end fails and the rate set here stands.
        m_rates = {kControlPanelRate};
        m_config.SAMPLERATE = kFixedRate;
        break;
    }
    for (int32_t r : m_rateValues) m_rates.push_back(std::to_string(r));
    if (m_rateIndex >= 0 && m_rateIndex < int(m_rateValues.size())) m_config.SAMPLERATE = m_rateValues[m_rateIndex];
}

void SetupModel::SelectMode(int mode) {
    m_config.MODE = mode >= 0 && mode < kModeCount ? ModeSetting(mode) : ModeSetting::DirectSoundPrimary;
    // The old index means another rate in the new list: 2 is 44100 for the wave queue but 22050
    // for the ring buffer. Starting at 0 selects the first rate, 8000 for the ring buffer.
    m_rateIndex = 0;
    Refresh();
}

void SetupModel::SelectDevice(int device) {
    m_config.NUM_DEVICE = device;
    m_rateIndex = 0;
    Refresh();
}

void SetupModel::SelectRate(int index) {
    m_rateIndex = index;
    Refresh();
}

bool SetupModel::IsChecked(DisplayCheck check) const {
    const bool set = m_config.HasFlag(FlagOf(check));
    return check == DisplayCheck::LoadGfxWhenNeeded ? !set : set;
}

void SetupModel::SetChecked(DisplayCheck check, bool on) {
    m_config.SetFlag(FlagOf(check), check == DisplayCheck::LoadGfxWhenNeeded ? !on : on);
}

void SetupModel::SetFullscreenBits(int bits) {
    m_config.FULLSCREEN_BITS = bits;
    Refresh();
}

void SetupModel::SetWaitTimeText(const std::string& text) {
    // Keeps the first line, at most 256 characters; without a line break find_first_of gives the
    // largest size_t and 256 wins.
    const std::string line = text.substr(0, std::min(text.find_first_of("\r\n"), size_t(256)));
    const long value = std::strtol(line.c_str(), nullptr, 10);
    // Limiting before the cast keeps a huge number from wrapping. 12ab was read as 12 and abc as
    // 0, and -5 becomes 0 here.
    m_config.WAIT_TIME = int32_t(std::clamp(value, 0L, long(kWaitTimeMax)));
    Refresh();
}

std::string SetupModel::WaitTimeText() const { return std::to_string(m_config.WAIT_TIME); }

PanelResult SetupModel::OpenControlPanel() {
    // Other modes stop here without asking the device layer, and the separate answer lets the
    // caller tell this from a failed opening.
    if (m_config.MODE != ModeSetting::Asio) return PanelResult::NotJackMode;
    return m_system.OpenControlPanel(m_config.NUM_DEVICE) ? PanelResult::Opened : PanelResult::Failed;
}

std::string SetupModel::FolderText(FolderButton button) const {
    const int dir = DirectoryOf(button);
    return dir < 0 ? std::string() : std::string(m_config.DIRECTORY[dir]);
}

FolderResult SetupModel::SetFolder(FolderButton button, const std::string& path) {
    const int dir = DirectoryOf(button);
    if (dir < 0) return FolderResult::NoSetting;
    // A cut path would name another folder: a path that does not fit is refused.
    if (path.size() >= size_t(GConfig::kPathSize) || path.find('\0') != std::string::npos)
        return FolderResult::TooLong;
    // Clearing the whole field first removes the tail of a longer old path and supplies the ending
    // zero, for which the size test left room. A refused path changes nothing.
    std::memset(m_config.DIRECTORY[dir], 0, GConfig::kPathSize);
    std::memcpy(m_config.DIRECTORY[dir], path.data(), path.size());
    return FolderResult::Set;
}

int SetupModel::WheelAction(int binding) const {
    // A binding outside the table reads as 0, the None action.
    if (binding < 0 || binding >= GConfig::kMouseBindings) return 0;
    return m_config.MOUSE[binding];
}

void SetupModel::SetWheelAction(int binding, int action) {
    if (binding < 0 || binding >= GConfig::kMouseBindings || action < 0 || action >= kWheelActionCount) return;
    m_config.MOUSE[binding] = action;
}

KeyBindingEditor::KeyBindingEditor(KeyCommandTable& table) : m_table(table), m_input(CreateInputDevice()) {
    // Without an input device the lists still work, but fed keys are dropped and a capture does
    // nothing.
    if (m_input) m_input->Init(nullptr, nullptr);
    SelectCategory(0);
}

KeyBindingEditor::~KeyBindingEditor() = default;

std::string KeyBindingEditor::CategoryName(int category) {
    const char* name = category >= 0 ? KeyCommandGroupName(uint32_t(category)) : nullptr;
    return name ? name : "";
}

void KeyBindingEditor::SelectCategory(int category) {
    m_category = category;
    m_actions.clear();
    for (int i = 0; i < kKeyCommandCount; ++i) {
        const KeyCommand* k = m_table.Get(i);
        // The table index is stored beside the name, so a row still finds its command after
        // filtering: row 0 may be command 40.
        if (k && category >= 0 && k->category == uint32_t(category)) m_actions.push_back({i, k->name});
    }
    // -1 means no row; BindingText and FinishCapture test for it before they index m_actions.
    m_row = m_actions.empty() ? -1 : 0;
}

void KeyBindingEditor::SelectRow(int row) {
    m_row = row >= 0 && row < int(m_actions.size()) ? row : -1;
}

std::string KeyBindingEditor::BindingText() const {
    if (m_row < 0) return "";
    const KeyCommand* k = m_table.Get(m_actions[size_t(m_row)].command);
    return k ? setup::BindingText(*k) : "";
}

void KeyBindingEditor::FeedKey(int sdlScancode, bool down, bool altGr, uint32_t timeMs) {
    if (m_input && m_input->Keyboard()) m_input->Keyboard()->Feed(sdlScancode, down, altGr, timeMs);
}

void KeyBindingEditor::BeginCapture() {
    if (!m_input) return;
    // Keys typed before the button was pressed are not part of the new binding.
    m_input->Poll();
    m_input->ClearRepeatTable();
    m_input->ResetEvents();
    m_capturing = true;
}

bool KeyBindingEditor::FinishCapture() {
    const bool wasCapturing = m_capturing;
    // Cleared ahead of the early returns, so a second call without BeginCapture finds nothing to
    // do.
    m_capturing = false;
    if (!wasCapturing || !m_input || m_row < 0) return false;
    m_input->Poll();
    KeyCommand* k = m_table.Get(m_actions[size_t(m_row)].command);
    if (!k) return false;
    bool ctrl = false, alt = false, shift = false, pressed = false;
    // Starts from the old key, so modifiers pressed alone change just those: A with Left Control
    // becomes Ctrl + A.
    uint32_t key = k->key;
    for (int i = 0; i < m_input->EventCount(); ++i) {
        KeyEvent e;
        m_input->GetEvent(i, &e);
        // Releases are passed over, so a modifier counts even if it was let go before the key was
        // pressed.
        if (!e.pressed) continue;
        pressed = true;
        switch (e.code) {
        case kKeyLControl: ctrl = true; break;
        case kKeyLShift: shift = true; break;
        case kKeyLMenu: alt = true; break;
        // The last other key wins: A then B gives B. A modifier not named above, such as Right
        // Shift, lands here and becomes the key itself.
        default: key = e.code; break;
        }
    }
    m_input->ResetEvents();
    if (!pressed) return false;
    k->key = key;
    k->ctrl = ctrl ? 1 : 0;
    k->alt = alt ? 1 : 0;
    k->shift = shift ? 1 : 0;
    return true;
}

void KeyBindingEditor::ResetAllKeys() {
    // Resets the whole table, not just the category shown; rebuilding the list then puts the
    // selection on its first row.
    m_table.SetDefaults();
    SelectCategory(m_category);
}

}  // namespace setup
