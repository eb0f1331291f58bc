#pragma once
// What the setup tool edits, without any display: the settings and key table of
// the start folder's "Orvel.cfg" and "Keyb.cfg", the main dialog's device and
// rate lists, the folders, the mouse-wheel actions and the key bindings with
// their timed capture. The FLTK view only shows this state and forwards clicks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/config/GConfig.h"

class GInput;

namespace setup {

// What the machine offers the sound settings.
class SetupDevices {
public:
    virtual ~SetupDevices() = default;
    // The SDL output devices, in SDL's order (the ring-buffer and wave-queue modes).
    virtual std::vector<std::string> OutputNames() = 0;
    // The drivers of the JACK mode.
    virtual std::vector<std::string> JackDriverNames() = 0;
    // Opens the control panel of driver index of the JACK mode; false when it cannot.
    virtual bool OpenControlPanel(int index) = 0;
};

// SDL's outputs and the JACK driver list of this machine.
std::unique_ptr<SetupDevices> CreateSystemDevices();

// The setup tool's key names: "A" .. "No Key" for 0..99, the decimal code above.
std::string GetKeyName(uint32_t code);

// The MODE entries, in MODE order.
constexpr int kModeCount = 6;
extern const char* const kModeNames[kModeCount];

// What the mouse wheel can do, in MOUSE value order.
constexpr int kWheelActionCount = 4;
extern const char* const kWheelActionNames[kWheelActionCount];
// The four wheel bindings: no modifier, Ctrl, Alt, Shift.
extern const char* const kWheelBindingNames[GConfig::kMouseBindings];

// The display check boxes of the main dialog.
enum class DisplayCheck { ForceToBlit, HardwareMouse, FullScreen, LoadGfxWhenNeeded };

// The folder buttons of the folders dialog, in dialog order.
enum class FolderButton { Module, Instrument, Sample, Synth, Fx, Visual, Game, Skin };
constexpr int kFolderButtonCount = 8;
extern const char* const kFolderButtonNames[kFolderButtonCount];

enum class FolderResult { Set, TooLong, NoSetting };
enum class PanelResult { Opened, NotJackMode, Failed };

constexpr const char* kConfigFileName = "Orvel.cfg";
constexpr const char* kKeyFileName = "Keyb.cfg";
constexpr int kWaitTimeMax = 200;

class SetupModel {
public:
    // folder: where the two files are read and written.
    SetupModel(SetupDevices& devices, std::string folder);

    // Defaults, then each file that can be read; then the initial rate index and a refresh.
    void Load();
    // Writes both files; false (and nothing is claimed) when one cannot be written.
    bool Save() const;

    GConfig& Config() { return m_config; }
    const GConfig& Config() const { return m_config; }
    const std::string& Folder() const { return m_folder; }

    int Mode() const { return int(m_config.MODE); }
    const std::vector<std::string>& Devices() const { return m_devices; }
    int Device() const { return m_config.NUM_DEVICE; }
    const std::vector<std::string>& Rates() const { return m_rates; }
    int RateIndex() const { return m_rateIndex; }

    void SelectMode(int mode);
    void SelectDevice(int device);
    void SelectRate(int index);

    bool IsChecked(DisplayCheck check) const;
    void SetChecked(DisplayCheck check, bool on);
    int FullscreenBits() const { return m_config.FULLSCREEN_BITS; }
    void SetFullscreenBits(int bits);

    // The field's text as typed: its first line as a decimal number, 0..200.
    void SetWaitTimeText(const std::string& text);
    std::string WaitTimeText() const;

    PanelResult OpenControlPanel();

    // The folder a button fills ("" for Skin, which has none).
    std::string FolderText(FolderButton button) const;
    FolderResult SetFolder(FolderButton button, const std::string& path);

    int WheelAction(int binding) const;
    void SetWheelAction(int binding, int action);

private:
    void Refresh();
    void InitialRateIndex();

    SetupDevices& m_system;
    std::string m_folder;
    GConfig m_config;
    std::vector<std::string> m_devices;
    std::vector<std::string> m_rates;
    std::vector<int32_t> m_rateValues;
    int m_rateIndex = 0;
};

// The keyboard dialog: categories, their commands, the binding text and the
// two-second capture of a new binding through the program's keyboard reader.
class KeyBindingEditor {
public:
    static constexpr int kCategoryCount = 10;
    static constexpr uint32_t kCaptureMs = 2000;

    struct Action {
        int command;
        std::string name;
    };

    explicit KeyBindingEditor(KeyCommandTable& table);
    ~KeyBindingEditor();
    KeyBindingEditor(const KeyBindingEditor&) = delete;
    KeyBindingEditor& operator=(const KeyBindingEditor&) = delete;

    static std::string CategoryName(int category);

    int Category() const { return m_category; }
    void SelectCategory(int category);
    const std::vector<Action>& Actions() const { return m_actions; }
    // -1 when the category has no commands.
    int SelectedRow() const { return m_row; }
    void SelectRow(int row);
    // "Ctrl + Alt + Shift + K" style text of the selected command ("" when none).
    std::string BindingText() const;

    // A key transition of the window system, as SDL numbers its scan codes.
    void FeedKey(int sdlScancode, bool down, bool altGr, uint32_t timeMs);
    // "Assign new": forgets every key event so far.
    void BeginCapture();
    // The end of the capture: the presses since BeginCapture set the selected
    // command's key and modifiers; no press keeps the binding. True when it changed.
    bool FinishCapture();
    bool IsCapturing() const { return m_capturing; }

    // "Reset all Keys": every binding back to its default.
    void ResetAllKeys();

private:
    KeyCommandTable& m_table;
    std::unique_ptr<GInput> m_input;
    int m_category = 0;
    std::vector<Action> m_actions;
    int m_row = -1;
    bool m_capturing = false;
};

// The binding text of one command: "Ctrl + ", "Alt + ", "Shift + ", then the key name.
std::string BindingText(const KeyCommand& command);

}  // namespace setup
