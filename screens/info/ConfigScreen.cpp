/*
 * Shows the configuration values and carries clicks on them into the running program. Update draws
 * the values, then registers the click regions, filling one WidgetParams for each; the callbacks
 * read data0 and data1 from it to learn what was clicked. Steps go through ApplyConfigStep, which
 * gets the new value from the stepping functions, hands it to the engine, player or editor, and
 * for several settings stores the value read back. Changes stay in memory until SaveConfigButton
 * has the settings files written.
 */
#include "screens/info/ConfigScreen.h"

#include <cstdio>
#include <iterator>

#include "app/config/GConfig.h"
#include "app/config/SettingsFiles.h"
#include "app/editor/GMain.h"
#include "app/editor/PatternView.h"
#include "app/video/Font.h"
#include "engine/core/Process.h"
#include "engine/drivers/MidiInDevice.h"
#include "engine/mixer/SndEngine.h"
#include "engine/player/SndPlayer.h"
#include "screens/info/InfoServices.h"

namespace {
// Held events are included so that a value keeps stepping while a button is down.
constexpr uint32_t kSteppingEvents = kEventLeftPress | kEventLeftHeld | kEventRightHeld;

struct FlagSwitch {
    ConfigRegion region;
    GConfig::Flag flag;
};
// Update uses the same index for m_flagParams, which has four entries; a fifth switch needs both
// arrays enlarged.
constexpr FlagSwitch kFlagSwitches[4] = {
    {ConfigRegion::MultichannelRecord, GConfig::MULTICHANNEL_RECORD},
    {ConfigRegion::MultichannelEdit, GConfig::MULTICHANNEL_EDIT},
    {ConfigRegion::RecordVelocity, GConfig::RECORD_VELOCITY},
    {ConfigRegion::AutoTuneSample, GConfig::AUTO_TUNE_SAMPLE},
};

constexpr int kDriverChars = 17;
constexpr int kDeviceChars = 25;
constexpr int kSkinChars = 25;

// Where a value is drawn: inside its field.
struct TextPos {
    int x, y;
};
TextPos TextIn(ConfigRegion field) {
    const LayoutRegion& r = RegionAt(kConfigLayout, field);
    return {r.x + 4, r.y + 2};
}

// Points into cfg so the caller can step the value in place; null for a stepper that is not a
// repeat setting.
int32_t* RepeatValue(GConfig& cfg, ConfigStepper stepper) {
    switch (stepper) {
    case ConfigStepper::KeyRepeatRate: return &cfg.TICKS_PER_SEC_KEYB;
    case ConfigStepper::KeyRepeatDelay: return &cfg.TICKS_DELAY_KEYB;
    case ConfigStepper::MouseRepeatRate: return &cfg.TICKS_PER_SEC_MOUSE;
    case ConfigStepper::MouseRepeatDelay: return &cfg.TICKS_DELAY_MOUSE;
    default: return nullptr;
    }
}

// Drops what a MIDI-in device queued while it was not the one played.
void DrainMidiIn(SndEngine* engine, int device) {
    MidiInDevice* in = engine ? engine->GetMidiInDevice(device) : nullptr;
    uint32_t message = 0;
    // Pops until the queue reports empty, discarding each message; a missing engine or device
    // skips the loop.
    while (in && in->PopEvent(&message)) {}
}

int StepCallback(WidgetParams* p) {
    // Guards the cast below, since a larger number names no stepper.
    if (p->data0 >= kConfigStepperCount) return 0;
    ApplyConfigStep(Context(), ConfigStepper(p->data0), p->data1 ? StepDirection::Up : StepDirection::Down);
    return 0;
}

int NumberModeCallback(WidgetParams* p) {
    const ScreenContext s = Context();
    // Only the pending mode is set. Update highlights by patternNumberMode, so the marked button
    // changes once that field does.
    if (s.editor) s.editor->patternNumberModeNext = p->data0;
    if (s.config) s.config->PATTERN_NUM_MODE = int32_t(p->data0);
    return 0;
}

int FlagCallback(WidgetParams* p) {
    ToggleConfigFlag(Context(), p->data0);
    return 0;
}

// "%X: %s" of a device number and its name, the name empty when there is none.
void DrawDevice(GFont& font, ConfigRegion field, int index, const char* name) {
    char text[64];
    // The precision caps the name at 25 characters, so with up to eight hex digits and the
    // separator the text fits the buffer.
    std::snprintf(text, sizeof text, "%X: %.*s", unsigned(index), kDeviceChars, name ? name : "");
    const TextPos at = TextIn(field);
    font.DrawTextClipped(at.x, at.y, kDeviceChars, text, 0);
}

void DrawAt(GFont& font, ConfigRegion field, const char* text) {
    const TextPos at = TextIn(field);
    font.DrawText(at.x, at.y, text);
}
}  // namespace

// A case whose engine, player or editor is missing changes nothing. Missing settings merely skip
// the stored copy, except for the repeat values, which are stepped in the settings themselves.
void ApplyConfigStep(const ScreenContext& s, ConfigStepper stepper, StepDirection dir) {
    SndEngine* engine = EngineOf(s);
    GConfig* cfg = s.config;
    GMain* main = s.editor;
    switch (stepper) {
    case ConfigStepper::Amplification:
        if (!s.player) return;
        s.player->SetOutputVolume(StepAmplification(s.player->GetOutputVolume(), dir));
        // Stores what the player reports rather than the requested volume, so the setting matches
        // what took effect.
        if (cfg) cfg->AMPLIFICATION = s.player->GetOutputVolume();
        return;
    case ConfigStepper::Latency: {
        if (!engine) return;
        const int32_t now = int32_t(engine->GetLatencyMs());
        const int32_t next = StepConfigValue(stepper, now, dir);
        // At the floor a step down gives the same value, and the engine is then left alone.
        if (next == now) return;
        engine->SetLatencyMs(uint32_t(next));
        // A driver with a fixed buffer (disk writer, no sound) takes no latency:
        // what it reads back is not a setting for the next start's driver.
        const int32_t taken = int32_t(engine->GetLatencyMs());
        // Going up from 20 asks for 21; if the engine still reads back 20, LATENCY keeps its old
        // value.
        if (cfg && taken != now) cfg->LATENCY = taken;
        return;
    }
    case ConfigStepper::Interpolation:
        if (!engine) return;
        engine->SetInterpolation(StepConfigValue(stepper, engine->GetInterpolation(), dir));
        // The engine counts modes from 1 and the setting from 0: a step up from linear gives mode
        // 3, stored as 2.
        if (cfg) cfg->INTERPOLATION = InterpolationSetting(engine->GetInterpolation());
        return;
    case ConfigStepper::MidiIn: {
        if (!main) return;
        const int32_t now = int32_t(main->midiInDeviceNext);
        const int32_t next = StepConfigValue(stepper, now, dir);
        main->midiInDeviceNext = uint32_t(next);
        // Emptied before the switch, so old messages are not played when the device takes over. At
        // either end of the range next equals now and the queue is kept.
        if (next != now) DrainMidiIn(engine, next);
        return;
    }
    case ConfigStepper::MidiOutPort:
        if (main) main->midiDelayPortNext = uint32_t(StepConfigValue(stepper, int32_t(main->midiDelayPortNext), dir));
        return;
    case ConfigStepper::MidiOutDelay: {
        if (!engine || !main) return;
        // The delay belongs to the port now in use, not to the pending midiDelayPortNext that the
        // port stepper changes.
        const int port = int(main->midiDelayPort);
        engine->SetMidiOutDelay(port, uint32_t(StepConfigValue(stepper, int32_t(engine->GetMidiOutDelay(port)), dir)));
        // The range check protects the settings array, which has one delay for each of
        // kMidiOutPorts ports.
        if (cfg && port >= 0 && port < GConfig::kMidiOutPorts) cfg->MIDIOUT_DELAY[port] = int32_t(engine->GetMidiOutDelay(port));
        return;
    }
    case ConfigStepper::PatternChannels: {
        if (!main) return;
        const int32_t next = StepConfigValue(stepper, int32_t(main->GetPatternChannels()), dir);
        main->SetPatternChannels(uint32_t(next));
        // The setting may be automatic, so the count to show is worked out from it and the song's
        // channels. The settings keep the list index instead: a step up from 16 gives 24, stored
        // as 3.
        main->SetVisibleChannelCount(VisibleChannelsFor(next, main->SongChannels()));
        if (cfg) cfg->PATTERN_CHANNELS = PatternChannelsIndex(next);
        return;
    }
    case ConfigStepper::KeyRepeatRate:
    case ConfigStepper::KeyRepeatDelay:
    case ConfigStepper::MouseRepeatRate:
    case ConfigStepper::MouseRepeatDelay:
        if (int32_t* v = cfg ? RepeatValue(*cfg, stepper) : nullptr) *v = StepConfigValue(stepper, *v, dir);
        return;
    }
}

void ToggleConfigFlag(const ScreenContext& s, uint32_t flag) {
    // Flips just the given bits, so a second click restores the earlier state.
    if (s.config) s.config->flags ^= flag;
}

int SaveConfigButton(WidgetParams*) {
    // The result is 0 on success and 1 after the message has been shown.
    if (SaveSettingsFiles() == 0) return 0;
    ShowMessage("Can't save the settings: \"Orvel.cfg\" or \"Keyb.cfg\" could not be written");
    return 1;
}

void GConfigPanelScreen::Update() {
    const ScreenContext s = Context();
    DrawValues(s);
    for (size_t i = 0; i < kConfigStepperCount; ++i) {
        const ConfigStepperRow& row = kConfigStepperRows[i];
        // Minus comes first so that the index doubles as data1, where 0 means down and 1 means up.
        const ConfigRegion regions[2] = {row.minus, row.plus};
        for (int up = 0; up < 2; ++up) {
            WidgetParams& p = m_stepParams[i][up];
            // The row's index, not its stepper field, is what StepCallback turns back into a
            // ConfigStepper.
            p.data0 = uint32_t(i);
            p.data1 = uint32_t(up);
            p.flags = kSteppingEvents;
            AddLayoutRegion(RegionAt(kConfigLayout, regions[up]), StepCallback, &p);
        }
    }
    // Without an editor the decimal button is the one highlighted.
    const uint32_t mode = s.editor ? s.editor->patternNumberMode : 0;
    const ConfigRegion modeRegions[2] = {ConfigRegion::NumberDec, ConfigRegion::NumberHex};
    for (uint32_t m = 0; m < 2; ++m) {
        m_modeParams[m].data0 = m;
        // Repeated held events do no harm here, as each sets the same mode again.
        m_modeParams[m].flags = kSteppingEvents;
        AddLayoutRegion(RegionAt(kConfigLayout, modeRegions[m]), NumberModeCallback, &m_modeParams[m], mode == m);
    }
    for (size_t i = 0; i < std::size(kFlagSwitches); ++i) {
        m_flagParams[i].data0 = kFlagSwitches[i].flag;
        // Press only: a held event would flip the flag back and forth.
        m_flagParams[i].flags = kEventLeftPress;
        const bool on = s.config && s.config->HasFlag(kFlagSwitches[i].flag);
        AddLayoutRegion(RegionAt(kConfigLayout, kFlagSwitches[i].region), FlagCallback, &m_flagParams[i], on);
    }
    // Acts on release, so holding the button down does not write the files repeatedly.
    m_saveParams.flags = kEventRelease;
    AddLayoutRegion(RegionAt(kConfigLayout, ConfigRegion::Save), SaveConfigButton, &m_saveParams);
    AddExitRegion();
}

// Each group of fields is drawn only when its object exists, so a missing engine leaves the sound
// fields without text while the others still appear.
void GConfigPanelScreen::DrawValues(const ScreenContext& s) {
    GFont& font = GetFont(FontId::Std);
    SndEngine* engine = EngineOf(s);
    char text[GConfig::kPathSize + 32];
    if (engine) {
        std::snprintf(text, sizeof text, "%.*s", kDriverChars, engine->GetDriverName());
        const TextPos driver = TextIn(ConfigRegion::Driver);
        font.DrawTextClipped(driver.x, driver.y, kDriverChars, text, 0);
        std::snprintf(text, sizeof text, "%03i %%", int(AmplificationPercent(engine->GetVolume())));
        DrawAt(font, ConfigRegion::Amplification, text);
        std::snprintf(text, sizeof text, "%03i ms", int(engine->GetLatencyMs()));
        DrawAt(font, ConfigRegion::Latency, text);
        static const char* const kModes[] = {"None", "Linear", "Cubic"};
        const int32_t mode = engine->GetInterpolation();
        // The range check keeps an unexpected mode from indexing outside kModes; the field is then
        // drawn empty.
        DrawAt(font, ConfigRegion::Interpolation,
               mode >= kInterpNone && mode <= kInterpCubic ? kModes[mode - kInterpNone] : "");
    }
    if (s.config) {
        // Shows the device number held in the settings, not the editor's pending midiInDeviceNext;
        // the name is left empty without an engine.
        const int in = s.config->MIDI_IN;
        DrawDevice(font, ConfigRegion::MidiIn, in, engine ? engine->GetMidiInName(in) : nullptr);
    }
    if (s.editor) {
        const int port = int(s.editor->midiDelayPort);
        DrawDevice(font, ConfigRegion::MidiOutPort, port, engine ? engine->GetMidiOutName(port) : nullptr);
        std::snprintf(text, sizeof text, "%03i ms", engine ? int(engine->GetMidiOutDelay(port)) : 0);
        DrawAt(font, ConfigRegion::MidiOutDelay, text);
        const uint32_t channels = s.editor->GetPatternChannels();
        // A count that is not one of the fixed settings, such as 12, has the automatic index too
        // and is shown as "Auto".
        if (PatternChannelsIndex(int32_t(channels)) == kPatternChannelsAutoIndex)
            std::snprintf(text, sizeof text, "Auto");
        else
            std::snprintf(text, sizeof text, "%02i", int(channels));
        DrawAt(font, ConfigRegion::Channels, text);
    }
    if (s.config) {
        const struct {
            int32_t value;
            ConfigRegion field;
        } repeats[4] = {{s.config->TICKS_PER_SEC_KEYB, ConfigRegion::KeyRate},
                        {s.config->TICKS_DELAY_KEYB, ConfigRegion::KeyDelay},
                        {s.config->TICKS_PER_SEC_MOUSE, ConfigRegion::MouseRate},
                        {s.config->TICKS_DELAY_MOUSE, ConfigRegion::MouseDelay}};
        for (const auto& r : repeats) {
            std::snprintf(text, sizeof text, "%i", int(r.value));
            DrawAt(font, r.field, text);
        }
        std::snprintf(text, sizeof text, "%.*s", kSkinChars, s.config->SKIN);
        const TextPos skin = TextIn(ConfigRegion::Skin);
        font.DrawTextClipped(skin.x, skin.y, kSkinChars, text, 0);
    }
}
