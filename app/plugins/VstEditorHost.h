#pragma once
// The window "Edit VST" in which the current effect's or synth's plug-in
// draws its own editor (GMain vstEditorTarget: 0 effect, 1 synth). The
// plug-in gets the X11 window id of that window. Main thread only.
class GMain;
class GWindow;

// A full-screen program gives the editor window no border.
void OpenVstEditor(GMain& main, GWindow* parent, bool fullScreen);
void IdleVstEditor(GMain& main);
void CloseVstEditor(GMain& main);
