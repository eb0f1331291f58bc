/*
 * Splits and rebuilds paths at their last dot, for C++ callers and for scripts. The functions work
 * on the text alone and don't touch the disk. The script methods read their arguments, call the
 * matching path function and push its result; the script object itself has no state.
 */
#include "script/core/OVFileUtils.h"

#include "script/core/CoreClasses.h"

std::string PathWithoutExtension(const std::string& path) {
    // The last dot counts: "a/b.c.txt" gives "a/b.c" here and "txt" from PathExtension. Folders
    // stay in the result.
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string PathExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    // Without a dot the extension is empty, and the dot itself is not part of the result.
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// Replaces everything before the last dot, folders included: "a/b.txt" with the name "c" gives
// "c.txt".
std::string PathSetName(const std::string& path, const std::string& name) {
    return name + "." + PathExtension(path);
}

// Pass the extension without its dot: "a/b.txt" with "ogg" gives "a/b.ogg", and a path without an
// extension gains one.
std::string PathSetExtension(const std::string& path, const std::string& extension) {
    return PathWithoutExtension(path) + "." + extension;
}

namespace {

struct FileUtilsClass : ScriptClass<FileUtilsClass, void> {
    static constexpr const char* kName = "OVFileUtils";
    static const ScriptMethod kMethods[];
};

int GetName(lua_State* L, void*, int arg, int results) {
    PushResultString(L, PathWithoutExtension(GetArgString(L, arg)), results);
    return results;
}

int GetExtension(lua_State* L, void*, int arg, int results) {
    PushResultString(L, PathExtension(GetArgString(L, arg)), results);
    return results;
}

int SetName(lua_State* L, void*, int arg, int results) {
    // Read in separate statements because each call advances arg, and C++ doesn't fix the order in
    // which the arguments of one call are evaluated.
    const std::string path = GetArgString(L, arg);
    const std::string name = GetArgString(L, arg);
    PushResultString(L, PathSetName(path, name), results);
    return results;
}

int SetExtension(lua_State* L, void*, int arg, int results) {
    const std::string path = GetArgString(L, arg);
    const std::string extension = GetArgString(L, arg);
    PushResultString(L, PathSetExtension(path, extension), results);
    return results;
}

using C = FileUtilsClass;
const ScriptMethod FileUtilsClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"GetName", ScriptThunk<C, GetName>},
    {"GetExtension", ScriptThunk<C, GetExtension>},
    {"SetName", ScriptThunk<C, SetName>},
    {"SetExtension", ScriptThunk<C, SetExtension>},
    {nullptr, nullptr},
};

}  // namespace

const ScriptClassDef kOVFileUtilsClass{"OVFileUtils", FileUtilsClass::kMethods, ScriptNewStateless<FileUtilsClass>,
                                       NoScriptCollector};
