/*
 * Offers the script host to scripts as the OVApp class and finds script files on disk. Each method
 * reads its arguments from the Lua stack, calls the matching host function and returns its count
 * of results. OVApp objects have no state of their own: all of them act on the one shared host.
 * Failures in registering, running actions and finding dictionaries become script warnings.
 */
#include <filesystem>
#include <system_error>

#include "engine/core/FileStream.h"
#include "engine/core/Process.h"
#include "script/app/Actions.h"
#include "script/app/AppClasses.h"
#include "script/core/OVDictionary.h"
#include "script/core/OVFileUtils.h"
#include "script/core/OVScript.h"
#include "script/core/ScriptRun.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScriptExtension = "ovc";

bool HasScriptExtension(const std::string& name) {
    return CompareNoCase(PathExtension(name).c_str(), kScriptExtension) == 0;
}

// folder is empty or ends in a slash, since names are simply appended: "a/" with subfolder "b"
// gives "a/b/". An empty folder opens "." but leaves the paths without a prefix. Files come in the
// order the file system lists them.
void WalkScriptFolder(const std::string& folder, std::vector<std::string>& out) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? "." : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Looks at the link and not its target, so a link back to a parent folder cannot make the
        // walk endless.
        const fs::file_status status = it->symlink_status(ec);
        // An error ends the walk of this folder and keeps the files found so far. A subfolder has
        // its own error code, so its failure does not stop the parent.
        if (ec) break;
        if (fs::is_directory(status)) {
            WalkScriptFolder(folder + name + "/", out);
        } else if (fs::is_regular_file(status) && HasScriptExtension(name)) {
            out.push_back(folder + name);
        }
    }
}

struct AppClass : ScriptClass<AppClass, void> {
    static constexpr const char* kName = "OVApp";
    static const ScriptMethod kMethods[];
};

// Null when the script passed fewer than n stack entries, the object itself included.
OVDictionary* OptionalParams(lua_State* L, int n) {
    return GetScriptVM(L)->GetTop() >= n ? OVDictionary::Check(L, n) : nullptr;
}

// With no stop flag, only a quit request ends the loop.
int Run(lua_State*, void*, int, int results) {
    RunActionLoop(nullptr);
    return results;
}

int ExecuteDir(lua_State* L, void*, int arg, int results) {
    // Reading an argument moves arg on to the next, so these lines must stay in the order of the
    // script's arguments.
    const std::string folder = GetArgString(L, arg);
    const std::string function = GetArgString(L, arg);
    OVDictionary* params = OptionalParams(L, arg);
    std::vector<std::string> files;
    FindScriptFiles(folder, files);
    // The list is complete before the first script runs, so files a script creates are not picked
    // up. One failing script does not stop the others.
    for (const std::string& path : files) ExecuteScriptFile(L, path.c_str(), function.c_str(), params, false);
    return results;
}

int ExecuteScript(lua_State* L, void*, int arg, int results) {
    const std::string path = GetArgString(L, arg);
    const std::string function = GetArgString(L, arg);
    OVDictionary* params = OptionalParams(L, arg);
    PushResultBool(L, ExecuteScriptFile(L, path.c_str(), function.c_str(), params, true), results);
    return results;
}

// Only sets the request; the calling script goes on, and the loop ends after its current pass.
int Quit(lua_State*, void*, int, int results) {
    RequestQuit();
    return results;
}

int RegisterScript(lua_State* L, void*, int arg, int results) {
    const std::string name = GetArgString(L, arg);
    OVScript* script = OVScript::Check(L, arg);
    if (!RegisterScriptObject(name.c_str(), script)) {
        ScriptInstance* instance = script->GetInstance();
        // Names the registration that already holds the instance, or an empty name when none does.
        ScriptRegistration* holder = FindRegisteredScriptByInstance(instance);
        ScriptWarning(L, "Can't register the script, it was registered before with the name (%s)",
                      holder ? holder->name.c_str() : "");
    }
    return results;
}

int RegisterAction(lua_State* L, void*, int arg, int results) {
    const std::string action = GetArgString(L, arg);
    const std::string script = GetArgString(L, arg);
    const std::string function = GetArgString(L, arg);
    // The object is stack entry 1 and the three names are 2 to 4, so a fifth entry is the quiet
    // flag.
    const bool quiet = GetScriptVM(L)->GetTop() > 4 && GetArgBool(L, arg);
    // The new names are already in force when the warning is given; quiet drops only the warning.
    if (!RegisterActionRecord(action.c_str(), script.c_str(), function.c_str()) && !quiet) {
        ScriptWarning(L, "Registering an existent action (%s)", action.c_str());
    }
    return results;
}

int ExecuteAction(lua_State* L, void*, int arg, int results) {
    const std::string action = GetArgString(L, arg);
    // Entry 2 is the action's name, so the optional objects are at 3 and 4. Missing ones are
    // passed as null.
    const int top = GetScriptVM(L)->GetTop();
    OVObject* first = top > 2 ? CheckAnyObject(L, 3) : nullptr;
    OVObject* second = top > 3 ? CheckAnyObject(L, 4) : nullptr;
    if (!InvokeAction(action.c_str(), first, second)) ScriptWarning(L, "Error executing Action(%s)", action.c_str());
    return results;
}

int CreateDictionary(lua_State* L, void*, int arg, int results) {
    const std::string name = GetArgString(L, arg);
    if (!CreateNamedDictionary(name.c_str())) {
        ScriptWarning(L, "Can't create the dictionary (%s) because another one with this name exist", name.c_str());
    }
    return results;
}

int GetDictionary(lua_State* L, void*, int arg, int results) {
    const std::string name = GetArgString(L, arg);
    OVDictionary* dictionary = FindNamedDictionary(name.c_str());
    if (!dictionary) {
        ScriptWarning(L, "Dictionary (%s) does not exist", name.c_str());
        // Nothing is pushed for an unknown name, so the script receives nil when it assigns the
        // result.
        return results;
    }
    return results + PushObjectRef(L, dictionary);
}

using C = AppClass;
// The null pair at the end marks the end of the table and must stay last.
const ScriptMethod AppClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"Run", ScriptThunk<C, Run>},
    {"ExecuteDir", ScriptThunk<C, ExecuteDir>},
    {"ExecuteScript", ScriptThunk<C, ExecuteScript>},
    {"Quit", ScriptThunk<C, Quit>},
    {"RegisterScript", ScriptThunk<C, RegisterScript>},
    {"RegisterAction", ScriptThunk<C, RegisterAction>},
    {"ExecuteAction", ScriptThunk<C, ExecuteAction>},
    {"CreateDictionary", ScriptThunk<C, CreateDictionary>},
    {"GetDictionary", ScriptThunk<C, GetDictionary>},
    {nullptr, nullptr},
};

}  // namespace

void FindScriptFiles(const std::string& folder, std::vector<std::string>& out) {
    std::string base = folder;
    // Makes "scripts" into "scripts/". An empty folder stays empty, as a slash would turn it into
    // the root folder.
    if (!base.empty() && base.back() != '/') base += '/';
    WalkScriptFolder(base, out);
}

const ScriptClassDef kOVAppClass{"OVApp", AppClass::kMethods, ScriptNewStateless<AppClass>, NoScriptCollector};
