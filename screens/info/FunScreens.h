#pragma once
// The CPU scan, the visual-effect screen and the game screen.
#include "app/gui/EditorScreens.h"
#include "app/plugins/VisualPlugin.h"

class GCpuScanTableScreen : public GCpuScanScreen {
public:
    void Update() override;
};

class GFunVisHostScreen : public GFunVisScreen {
public:
    void DrawBackground() override;
    void Update() override;
    // True when the last frame showed the visual's picture.
    bool ShowedPicture() const { return m_showed; }
    const float* Wave() const { return m_wave; }

private:
    float m_wave[kVisualWaveValues] = {};
    bool m_showed = false;
    WidgetParams m_loadParams;
};

class GFunGameHostScreen : public GFunGameScreen {
public:
    void DrawBackground() override;
    void Update() override;

private:
    WidgetParams m_params[4];
    WidgetParams m_helpParams;
};

// The buttons of the visual and game screens.
int VisualLoadButton(WidgetParams* params = nullptr);
int GameLoadButton(WidgetParams* params = nullptr);
int GameResetButton(WidgetParams* params = nullptr);
int GamePlayButton(WidgetParams* params = nullptr);
int GamePauseButton(WidgetParams* params = nullptr);
