#pragma once
// The classes the application's script module registers.
#include <string>
#include <vector>

#include "script/core/Binding.h"
#include "script/core/ScriptLog.h"

extern const ScriptClassDef kOVAppClass;
extern const ScriptClassDef kOVDebugClass;
extern const ScriptClassDef kOVSystemClass;

// The script files of a folder tree (names ending in ".ovc", any case): folder
// + the path below it, subfolders walked where they are met. Symbolic links are
// not followed; the working directory is not changed.
void FindScriptFiles(const std::string& folder, std::vector<std::string>& out);

// The system's log listener: every text goes to the ODS hook action (when one is
// set) and, when echo is on, to stderr as a line.
class ODSHookListener final : public ScriptLogListener {
public:
    explicit ODSHookListener(bool echo) : m_echo(echo) {}
    void OnText(const char* text) override;

private:
    bool m_echo;
};

// Offers text to the hook action as the dictionary item "Text"; never inside itself.
void RunODSHook(const char* text);
