// The sound options of the settings applied to the engine and the pattern
// view, and the editor's "Env.cfg".
#include "app/config/EngineSettings.h"
#include "app/config/GConfig.h"
#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/editor/PatternView.h"
#include "engine/mixer/SndEngine.h"

void GMain::ApplyEngineSettings() {
    if (m_config && m_player) {
        const GConfig& cfg = *m_config;
        SndEngine& engine = m_player->GetEngine();
        m_player->SetOutputVolume(cfg.AMPLIFICATION);
        engine.SetLatencyMs(uint32_t(cfg.LATENCY > 0 ? cfg.LATENCY : 0));
        for (int i = 0; i < GConfig::kMidiOutPorts; ++i)
            engine.SetMidiOutDelay(i, uint32_t(cfg.MIDIOUT_DELAY[i] > 0 ? cfg.MIDIOUT_DELAY[i] : 0));
        // Automatic shows the song's layout from now on, not only from the next frame.
        const int setting = PatternChannelsForSetting(cfg.PATTERN_CHANNELS);
        SetPatternChannels(uint32_t(setting));
        SetVisibleChannelCount(VisibleChannelsFor(setting, SongChannels()));
        engine.SetInterpolation(EngineInterpolationForSetting(cfg.INTERPOLATION));
    }
    ReadEnvFile();
}

void GMain::ReadEnvFile(const char* path) { env.ReadEnvFile(path); }
