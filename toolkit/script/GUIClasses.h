#pragma once
// The script classes of the toolkit: OVGUI (the GUI root, its windows and the
// caption hook), OVWindow, OVScreen and OVControl, and the caption translator
// that runs the hook action.
#include <string>

#include "script/app/AppScriptModule.h"
#include "script/core/Binding.h"
#include "toolkit/window/GUIManager.h"

namespace tk {

extern const ScriptClassDef kOVGUIClass;
extern const ScriptClassDef kOVWindowClass;
extern const ScriptClassDef kOVScreenClass;
extern const ScriptClassDef kOVControlClass;

// Registers the four classes; its init text makes the global ovGUI.
ScriptExtension* GUIScriptExtension();

// Translates every caption through the script action named by the hook (with
// the dictionary item "Caption" in, "CaptionTrans" out); an empty hook leaves
// captions as they are.
class ActionCaptionTranslator final : public CaptionTranslator {
public:
    std::string Translate(const std::string& text) override;
    std::string hook;
};

}  // namespace tk
