/*
 * Puts the toolkit's windows, screens and controls in the hands of Lua scripts, as four classes of
 * reference-counted wrappers. A wrapper points at its toolkit object, and that object names the
 * wrapper as its user data, which is how a lookup finds the way back to the script object. A
 * container keeps one reference on the wrapper of what a script put in it, and drops it on
 * extraction or when the container's own wrapper goes. Set and Get on screens and controls turn
 * script arguments into GUIData and back, guided by the types the object reports. The extension at
 * the end registers the classes.
 */
#include "toolkit/script/GUIClasses.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "script/app/Actions.h"
#include "script/core/OVDictionary.h"
#include "script/core/ScriptLog.h"
#include "script/data/OVArray.h"
#include "toolkit/controls/GUIControl.h"
#include "toolkit/script/ScriptGUIRoot.h"
#include "toolkit/window/GUIScreen.h"
#include "toolkit/window/GUIWindow.h"

namespace tk {

namespace {

constexpr const char* kGUIClassName = "OVGUI";
constexpr const char* kWindowClassName = "OVWindow";
constexpr const char* kScreenClassName = "OVScreen";
constexpr const char* kControlClassName = "OVControl";

const NamedScriptTypeInfo kGUIType(kGUIClassName);
const NamedScriptTypeInfo kWindowType(kWindowClassName);
const NamedScriptTypeInfo kScreenType(kScreenClassName);
const NamedScriptTypeInfo kControlType(kControlClassName);

// The wrapper a script object holds for a toolkit object; the object names it
// as its user data.
OVObject* WrapperOf(const GUIObject* o) { return o ? static_cast<OVObject*>(o->GetUserData()) : nullptr; }

// Process-wide state of OVGUI: the translator lives while a wrapper does.
struct GUIClassState {
    // Counts the live OVGUIObjects: going from 0 to 1 makes the translator, going back to 0
    // destroys it.
    int wrappers = 0;
    // Roots are given a bare pointer to this, so a root has to be told to forget it before it is
    // reset.
    std::unique_ptr<ActionCaptionTranslator> translator;
};
GUIClassState& GUIState() {
    static GUIClassState state;
    return state;
}

// A script may make several of these, and they share the translator. It does not own the manager
// it points at; what it cleans up, as the last one alive, is the windows that scripts listed
// there.
class OVGUIObject final : public OVObject {
public:
    explicit OVGUIObject(tk::GUIManager* r) : OVObject(&kGUIType), root(r) {
        GUIClassState& s = GUIState();
        if (s.wrappers++ == 0) s.translator = std::make_unique<ActionCaptionTranslator>();
        root->SetCaptionTranslator(s.translator.get());
    }
    ~OVGUIObject() override {
        GUIClassState& s = GUIState();
        // With two wrappers alive, the first to go takes the count to 1 and leaves; the second
        // takes it to 0 and does the teardown below.
        if (--s.wrappers > 0) return;
        // Collected first, because RemoveWindow changes the list that GetWindow(i) indexes, and a
        // removal inside the first loop would shift the windows after it.
        std::vector<GUIWindow*> listed;
        for (int32_t i = 0; i < root->GetNumWindows(); ++i) listed.push_back(root->GetWindow(i));
        for (GUIWindow* w : listed) {
            OVObject* wrapper = WrapperOf(w);
            // A window without a wrapper was not listed by a script, so no reference is held for
            // it and it stays where it is.
            if (!wrapper) continue;
            // Out of the list before the Release, which may be the last one and delete the window.
            // The Release pays back the AddRef of AddWindow.
            root->RemoveWindow(w);
            wrapper->Release();
        }
        // Another translator may have been set on the root since; that one is left in place. This
        // has to come before the reset, or the root would keep a dangling pointer.
        if (root->GetCaptionTranslator() == s.translator.get()) root->SetCaptionTranslator(nullptr);
        s.translator.reset();
    }
    tk::GUIManager* root;
};

// Owns its window: the last reference to the wrapper deletes it. As AddWindow takes a reference, a
// window that a script listed keeps its wrapper alive until it is extracted.
class OVWindowObject final : public OVObject {
public:
    OVWindowObject() : OVObject(&kWindowType) {}
    ~OVWindowObject() override {
        // Null when NewWindow failed and its half-made wrapper is thrown away.
        if (!window) return;
        // Same pattern as for the windows of the manager: copy the list, then take each wrapped
        // screen off the window and drop the reference AddScreen took. A screen that a script
        // still holds lives on without a window.
        std::vector<GUIScreen*> screens;
        for (int32_t i = 0; i < window->GetNumScreens(); ++i) screens.push_back(window->GetScreen(i));
        for (GUIScreen* s : screens) {
            OVObject* wrapper = WrapperOf(s);
            if (!wrapper) continue;
            window->RemoveScreen(s);
            wrapper->Release();
        }
        // Cleared before the deletion, so that WrapperOf gives null for this window instead of a
        // wrapper that is being destroyed.
        window->SetUserData(nullptr);
        DeleteGUIWindow(window);
    }
    GUIWindow* window = nullptr;
};

// Owns its screen, and holds a reference on the wrapper of a control added with AddControl.
class OVScreenObject final : public OVObject {
public:
    OVScreenObject() : OVObject(&kScreenType) {}
    ~OVScreenObject() override {
        if (!screen) return;
        // A copy, since RemoveControl changes the screen's own list while this loop runs.
        std::vector<GUIControl*> controls(screen->Controls());
        for (GUIControl* c : controls) {
            OVObject* wrapper = WrapperOf(c);
            if (!wrapper) continue;
            screen->RemoveControl(c);
            wrapper->Release();
        }
        screen->SetUserData(nullptr);
        ReleaseGUIObject(screen);
    }
    GUIScreen* screen = nullptr;
};

// Has no children, so there is just the link back to cut before the control is released.
class OVControlObject final : public OVObject {
public:
    OVControlObject() : OVObject(&kControlType) {}
    ~OVControlObject() override {
        if (!control) return;
        control->SetUserData(nullptr);
        ReleaseGUIObject(control);
    }
    GUIControl* control = nullptr;
};

// This and the next three structs tie a script class name to its wrapper type. The method tables
// are declared here and defined near the end, because they name functions that themselves need the
// Check of these structs.
struct GUIClass : ScriptClass<GUIClass, OVGUIObject> {
    static constexpr const char* kName = kGUIClassName;
    static const ScriptMethod kMethods[];
};
struct WindowClass : ScriptClass<WindowClass, OVWindowObject> {
    static constexpr const char* kName = kWindowClassName;
    static const ScriptMethod kMethods[];
};
struct ScreenClass : ScriptClass<ScreenClass, OVScreenObject> {
    static constexpr const char* kName = kScreenClassName;
    static const ScriptMethod kMethods[];
};
struct ControlClass : ScriptClass<ControlClass, OVControlObject> {
    static constexpr const char* kName = kControlClassName;
    static const ScriptMethod kMethods[];
};

// The samples of a float array, read at each use: a script may give the array
// new storage while a control shows it. Holds a reference on the array.
class ArrayFloats final : public GUIFloatSource {
public:
    explicit ArrayFloats(OVArray* array) : m_array(array) { m_array->AddRef(); }
    ~ArrayFloats() override { m_array->Release(); }
    // The type is tested at each call, and Count tests it in the same way, so an array that is not
    // of floats reads as null and 0 samples. The pointer is good for immediate use, not for
    // keeping, as the array's storage may change.
    const float* Data() const override {
        return m_array->GetType() == OV_FLOAT ? reinterpret_cast<const float*>(m_array->GetData()) : nullptr;
    }
    int32_t Count() const override { return m_array->GetType() == OV_FLOAT ? m_array->GetCount() : 0; }

private:
    OVArray* m_array;
};

// Looks at the argument's actual type, without conversion: 3 is a number and picks by index, while
// the string "3" is taken as a name. It does not move arg on, so the caller still reads the
// argument afterwards.
bool IsNumberArg(lua_State* L, int arg) {
    ScriptVM* vm = GetScriptVM(L);
    return vm->Type(arg) == vm->TypeNumber();
}

// ---- OVGUI ----

int NewGUI(lua_State* L) {
    ScriptGUIRoot* root = GetScriptGUIRoot();
    // Returning 0 pushes nothing, so in such a run the constructor call yields no object to the
    // script.
    if (!root) {
        ScriptWarning(L, "No GUI root: this script run has no windows");
        return 0;
    }
    // A fresh wrapper at each call, over the window manager of the current root.
    return PushNewObject(L, new OVGUIObject(&root->Windows()));
}

// Compares pointers, not names, so two windows of the same name are told apart.
bool IsListed(tk::GUIManager* root, GUIWindow* w) {
    for (int32_t i = 0; i < root->GetNumWindows(); ++i)
        if (root->GetWindow(i) == w) return true;
    return false;
}

// The methods below share this shape: arg is the index of the next argument, moved on by the
// GetArg helpers but not by Check, and results is the number of values pushed so far, which goes
// back to the caller as the return value.
int AddWindow(lua_State* L, OVGUIObject* g, int arg, int results) {
    OVWindowObject* w = WindowClass::Check(L, arg);
    // Adding a listed window again does nothing. A second AddRef would leak, because extraction
    // and the teardown in ~OVGUIObject drop one reference per listed window.
    if (!w->window || IsListed(g->root, w->window)) return results;
    g->root->AddWindow(w->window);
    w->AddRef();
    return results;
}

int ExtractWindow(lua_State* L, OVGUIObject* g, int arg, int results) {
    OVWindowObject* w = WindowClass::Check(L, arg);
    // Without this test, extracting a window that is not listed would drop a reference that
    // AddWindow never took.
    if (!w->window || !IsListed(g->root, w->window)) return results;
    g->root->RemoveWindow(w->window);
    w->Release();
    return results;
}

// Takes an index or a name, then an optional bool that silences the warning: GetWindow(99, false)
// returns nothing and says nothing when there is no window 99. A window that has no wrapper counts
// as missing.
int GetWindow(lua_State* L, OVGUIObject* g, int arg, int results) {
    const bool byIndex = IsNumberArg(L, arg);
    int32_t index = 0;
    std::string name;
    if (byIndex) index = GetArgInt(L, arg);
    else name = GetArgString(L, arg);
    // arg now stands behind the index or name, so this looks at the optional second argument.
    const bool warn = HasArg(L, arg) ? GetArgBool(L, arg) : true;
    GUIWindow* w = byIndex ? g->root->GetWindow(index) : g->root->FindWindow(name);
    if (OVObject* wrapper = WrapperOf(w)) return results + PushObjectRef(L, wrapper);
    if (warn) {
        if (byIndex) ScriptWarning(L, "A window with the index (%i) does not exist", index);
        else ScriptWarning(L, "A window with name (%s) does not exist", name.c_str());
    }
    return results;
}

int GetNumWindows(lua_State* L, OVGUIObject* g, int, int results) {
    PushResultInt(L, g->root->GetNumWindows(), results);
    return results;
}

// The hook is process-wide: it goes to the one translator that the OVGUI objects share. An empty
// name turns translation off, as Translate then returns its text unchanged.
int SetCaptionHook(lua_State* L, OVGUIObject*, int arg, int results) {
    const std::string hook = GetArgString(L, arg);
    if (GUIState().translator) GUIState().translator->hook = hook;
    return results;
}

// ---- OVWindow ----

int NewWindow(lua_State* L) {
    int arg = 1;
    const std::string name = GetArgString(L, arg);
    // The parent is optional and read at its fixed place, the second argument.
    OVWindowObject* parent = HasArg(L, 2) ? WindowClass::Check(L, 2) : nullptr;
    ScriptGUIRoot* root = GetScriptGUIRoot();
    // Holds the wrapper while the window is being made, so the failure return below frees it.
    // Without a root the window stays null and ends in the same warning.
    ScriptRef<OVWindowObject> wrapper(new OVWindowObject());
    if (root) wrapper->window = CreateGUIWindow(root->Windows().Backend(), name, parent ? parent->window : nullptr);
    if (!wrapper->window) {
        ScriptWarning(L, "The window creation failed");
        return 0;
    }
    // The cast matters: user data is kept as a void pointer and WrapperOf turns it back into an
    // OVObject pointer, so exactly that type has to go in.
    wrapper->window->SetUserData(static_cast<OVObject*>(wrapper.get()));
    // One more reference for the object handed to the script, beside the one that the ScriptRef
    // gives up at the end. Scripts get the wrapper just when its window was made, so the methods
    // below use w->window untested.
    wrapper->AddRef();
    return PushNewObject(L, wrapper.get());
}

bool HasScreen(GUIWindow* w, GUIScreen* s) {
    for (int32_t i = 0; i < w->GetNumScreens(); ++i)
        if (w->GetScreen(i) == s) return true;
    return false;
}

int AddScreen(lua_State* L, OVWindowObject* w, int arg, int results) {
    OVScreenObject* s = ScreenClass::Check(L, arg);
    // Check left arg in place, so it is moved on by hand to reach the modal flag.
    ++arg;
    const bool modal = HasArg(L, arg) ? GetArgBool(L, arg) : false;
    // Has to be asked before AddScreen, since afterwards the screen is on the window in either
    // case and a first add could not be told from a repeated one.
    const bool listed = HasScreen(w->window, s->screen);
    if (!w->window->AddScreen(s->screen, modal)) {
        ScriptWarning(L, "Error adding the screen to the window");
        return results;
    }
    // One reference per screen on the window, however often it was added.
    if (!listed) s->AddRef();
    if (modal) {
        // The call stays here while the loop runs actions until the window's done flag ends it.
        // Those actions may extract or drop the window and the screen, so both wrappers are held
        // until the loop is over. The comma expression takes the reference that the ScriptRef
        // later gives back.
        ScriptRef<OVWindowObject> holdWindow((w->AddRef(), w));
        ScriptRef<OVScreenObject> holdScreen((s->AddRef(), s));
        RunActionLoop(w->window->GetModalDoneFlag());
    }
    return results;
}

int ExtractScreen(lua_State* L, OVWindowObject* w, int arg, int results) {
    OVScreenObject* s = ScreenClass::Check(L, arg);
    // A screen that is not on this window makes the removal fail, and then no reference is
    // dropped, because none was taken for it here.
    if (!w->window->RemoveScreen(s->screen)) {
        ScriptWarning(L, "Can't extract the Screen(%s) from the Window(%s)", s->screen->GetName().c_str(),
                      w->window->GetName().c_str());
        return results;
    }
    s->Release();
    return results;
}

int GetScreen(lua_State* L, OVWindowObject* w, int arg, int results) {
    // As in GetWindow, a screen without a wrapper is reported as not existing; here the warning
    // cannot be silenced.
    if (IsNumberArg(L, arg)) {
        const int32_t index = GetArgInt(L, arg);
        if (OVObject* wrapper = WrapperOf(w->window->GetScreen(index))) return results + PushObjectRef(L, wrapper);
        ScriptWarning(L, "A screen with index (%i) does not exist", index);
    } else {
        const std::string name = GetArgString(L, arg);
        if (OVObject* wrapper = WrapperOf(w->window->FindScreen(name))) return results + PushObjectRef(L, wrapper);
        ScriptWarning(L, "A screen with name (%s) does not exist", name.c_str());
    }
    return results;
}

int GetNumScreens(lua_State* L, OVWindowObject* w, int, int results) {
    PushResultInt(L, w->window->GetNumScreens(), results);
    return results;
}

// The key decides how many arguments follow: Set("Pos", 10, 20) reads two numbers, Set("Action",
// event, action) two strings, Set("Focus") none. Keys are compared exactly, case included.
int SetWindow(lua_State* L, OVWindowObject* w, int arg, int results) {
    const std::string key = GetArgString(L, arg);
    GUIWindow* win = w->window;
    if (key == "Pos" || key == "Size") {
        const int32_t x = GetArgInt(L, arg);
        const int32_t y = GetArgInt(L, arg);
        if (key == "Pos") win->SetPos(Point{x, y});
        else win->SetSize(Point{x, y});
    } else if (key == "Action") {
        const std::string event = GetArgString(L, arg);
        const std::string action = GetArgString(L, arg);
        const int32_t code = EventCodeFromName(event);
        // An unknown event gives a negative code and must not reach SetEventAction.
        if (code < 0) ScriptWarning(L, "Window Action(%s) does not exist", event.c_str());
        else win->SetEventAction(code, action);
    } else if (key == "Visible") {
        win->SetVisible(GetArgBool(L, arg));
    } else if (key == "Title") {
        win->SetTitle(GetArgString(L, arg));
    } else if (key == "Focus") {
        win->SetFocus();
    } else {
        ScriptWarning(L, "Window Property(%s) does not exist", key.c_str());
    }
    return results;
}

// The number of results depends on the key: two for "Pos" and "Size", one for the others, and none
// after a warning.
int GetWindowKey(lua_State* L, OVWindowObject* w, int arg, int results) {
    const std::string key = GetArgString(L, arg);
    GUIWindow* win = w->window;
    if (key == "Pos" || key == "Size") {
        const Point p = key == "Pos" ? win->GetPos() : win->GetSize();
        PushResultInt(L, p.x, results);
        PushResultInt(L, p.y, results);
    } else if (key == "Action") {
        const std::string event = GetArgString(L, arg);
        const int32_t code = EventCodeFromName(event);
        if (code < 0) {
            ScriptWarning(L, "Window Action(%s) does not exist", event.c_str());
        } else {
            const std::string* bound = win->GetEventAction(code);
            // A known event with nothing bound returns an empty string, while an unknown one
            // returns nothing, so a script can tell the two apart.
            PushResultString(L, bound ? *bound : std::string(), results);
        }
    } else if (key == "Visible") {
        PushResultBool(L, win->IsVisible(), results);
    } else if (key == "Title") {
        PushResultString(L, win->GetTitle(), results);
    } else if (key == "Name") {
        PushResultString(L, win->GetName(), results);
    } else if (key == "KeyState") {
        const std::string name = GetArgString(L, arg);
        const int32_t code = KeyCodeFromName(name);
        if (code < 0) ScriptWarning(L, "Invalid key name(%s)", name.c_str());
        else PushResultBool(L, win->IsKeyDown(code), results);
    } else {
        ScriptWarning(L, "Window Property(%s) does not exist", key.c_str());
    }
    return results;
}

// ---- property access shared by OVScreen and OVControl ----

std::unique_ptr<GUIData> ScriptValueToGUIData(lua_State* L, int& arg, GUIObject& object, GUIDataType type) {
    // Reads as many arguments as the type needs and leaves arg behind the last one read. Null
    // means either that the type takes no value or that the arguments did not fit; the caller has
    // to tell these apart by the type.
    switch (type) {
    case GUIDataType::Vector2: {
        // Read in separate statements, because each call moves arg on and C++ does not fix the
        // order in which function arguments are evaluated.
        const int32_t x = GetArgInt(L, arg);
        const int32_t y = GetArgInt(L, arg);
        return GUIData::Vector2(x, y);
    }
    case GUIDataType::Action: {
        // An action comes as its name followed by its parameters, each converted by a recursive
        // call. One with a Vector2 and a String parameter takes four arguments: name, x, y, text.
        const std::string name = GetArgString(L, arg);
        const int32_t index = object.FindAction(name);
        if (index < 0) return nullptr;
        auto value = GUIData::Action(index, name);
        for (int32_t j = 0; j < object.GetActionParamCount(index); ++j) {
            auto param = ScriptValueToGUIData(L, arg, object, object.GetActionParamType(index, j));
            // One bad parameter discards the whole action; arg stays where the reading stopped.
            if (!param) return nullptr;
            value->params.push_back(std::move(param));
        }
        return value;
    }
    case GUIDataType::String: return GUIData::String(GetArgString(L, arg));
    case GUIDataType::Bool: return GUIData::Bool(GetArgBool(L, arg));
    case GUIDataType::Int: return GUIData::Int(GetArgInt(L, arg));
    case GUIDataType::Float: return GUIData::Float(GetArgFloat(L, arg));
    case GUIDataType::PointFloat: {
        const int32_t x = GetArgInt(L, arg);
        const int32_t y = GetArgInt(L, arg);
        return GUIData::PointFloat(x, y, GetArgFloat(L, arg));
    }
    case GUIDataType::FloatArray: {
        // This object is the script's argument and hides the GUIObject parameter of the same name.
        OVObject* object = GetArgObject(L, arg);
        if (object && object->IsType("OVArray")) {
            auto* array = static_cast<OVArray*>(object);
            // ArrayFloats takes its own reference, so the samples stay available after the script
            // lets go of the array.
            if (array->GetType() == OV_FLOAT) return GUIData::FloatArray(std::make_shared<ArrayFloats>(array));
        }
        return nullptr;
    }
    // Reached for a property without an index, for instance: no argument is read, and the value
    // starts right after the property's name.
    default: return nullptr;
    }
}

// The reverse of ScriptValueToGUIData, with the same order of parts: a PointFloat becomes x, y and
// the float, three results. Actions and float arrays fall to the default and push nothing.
void GUIDataToScript(lua_State* L, GUIDataType type, const GUIData& value, int& results) {
    switch (type) {
    case GUIDataType::Vector2:
        PushResultInt(L, value.x, results);
        PushResultInt(L, value.y, results);
        break;
    case GUIDataType::String: PushResultString(L, value.text, results); break;
    case GUIDataType::Bool: PushResultBool(L, value.b, results); break;
    case GUIDataType::Int: PushResultInt(L, value.i, results); break;
    case GUIDataType::Float: PushResultFloat(L, value.f, results); break;
    case GUIDataType::PointFloat:
        PushResultInt(L, value.x, results);
        PushResultInt(L, value.y, results);
        PushResultFloat(L, value.f, results);
        break;
    default: break;
    }
}

// How the warnings of "Set" and "Get" name the object.
struct PropertyTarget {
    // A reference, so a target is built for a single call and not kept.
    GUIObject& object;
    // Chooses the wording of warnings, and in SetProperty also lets a property of type NoValue
    // through.
    bool isControl;
    std::string typeName;  // of a control
};

// Puts the name in through %s, so a percent sign in it is not taken as a format. For property P of
// control type T the pieces give "Invalid property (P) for this GUIControl type (T)".
void WarnPieces(lua_State* L, const PropertyTarget& t, const char* a, const std::string& name, const char* b) {
    if (t.isControl) ScriptWarning(L, "%s%s%s(%s)", a, name.c_str(), b, t.typeName.c_str());
    else ScriptWarning(L, "%s%s%s", a, name.c_str(), b);
}

int SetProperty(lua_State* L, const PropertyTarget& t, int arg, int results) {
    const std::string name = GetArgString(L, arg);
    const int32_t id = t.object.FindProperty(name);
    if (id < 0) {
        if (t.isControl) WarnPieces(L, t, "Invalid property (", name, ") for this GUIControl type ");
        else WarnPieces(L, t, "Invalid property (", name, ") for the OVScreen");
        return results;
    }
    // The index is read before the value, in the order the script passes them. A null index is
    // handed on as it is, since a property without one gives null too.
    auto index = ScriptValueToGUIData(L, arg, t.object, t.object.GetPropertyIndexType(id));
    const GUIDataType dataType = t.object.GetPropertyDataType(id);
    auto value = ScriptValueToGUIData(L, arg, t.object, dataType);
    // A control property of type NoValue is set without a value, so null is right there; on a
    // screen it ends in the warning.
    if (!value && !(t.isControl && dataType == GUIDataType::NoValue)) {
        if (t.isControl) WarnPieces(L, t, "Can't fill GUIData for the property (", name, ") for this GUIControl type ");
        else WarnPieces(L, t, "Can't fill GUIData of the property (", name, ") for the OVScreen");
        return results;
    }
    if (!t.object.SetProperty(id, index.get(), value.get())) {
        if (t.isControl)
            ScriptWarning(L, "Error setting the property(%s) to the control type(%s)", name.c_str(), t.typeName.c_str());
        else
            ScriptWarning(L, "Error setting the property(%s) to the screen", name.c_str());
    }
    return results;
}

int GetProperty(lua_State* L, const PropertyTarget& t, int arg, int results) {
    const std::string name = GetArgString(L, arg);
    const int32_t id = t.object.FindProperty(name);
    if (id < 0) {
        if (t.isControl) WarnPieces(L, t, "Invalid property (", name, ") for this GUIControl type ");
        else WarnPieces(L, t, "Invalid property (", name, ") for this GUIScreen");
        return results;
    }
    auto index = ScriptValueToGUIData(L, arg, t.object, t.object.GetPropertyIndexType(id));
    auto value = t.object.GetProperty(id, index.get());
    if (value) {
        // Tried when the object itself gave no value for "Action": the next argument after the
        // index names an action, and its script text is the result.
        GUIDataToScript(L, t.object.GetPropertyDataType(id), *value, results);
    } else if (name == "Action") {
        const std::string action = GetArgString(L, arg);
        const int32_t a = t.object.FindAction(action);
        if (a >= 0) {
            PushResultString(L, t.object.GetActionScript(a), results);
        } else if (t.isControl) {
            ScriptWarning(L, "Can't get the action(%s) for the control type(%s)", action.c_str(), t.typeName.c_str());
        } else {
            ScriptWarning(L, "Can't get the action(%s) for OVScreen", action.c_str());
        }
    } else {
        if (t.isControl) WarnPieces(L, t, "Can't get this property (", name, ") for this GUIControl type ");
        else WarnPieces(L, t, "Can't get this property (", name, ") for OVScreen");
    }
    return results;
}

// Reflection, both classes.
bool PropertyIndex(lua_State* L, GUIObject& o, int& arg, int32_t* index) {
    *index = GetArgInt(L, arg);
    // With 5 properties, 0 to 4 pass. The index is written even when it is out of range, so
    // callers use it after a true result alone.
    if (*index >= 0 && *index < o.GetNumProperties()) return true;
    ScriptWarning(L, "Property index (%i) out of range", *index);
    return false;
}

// Gets from a wrapper to its toolkit object, which lets the reflection methods below be written
// once for screens and controls. The specialisations have to stand before the first use that would
// instantiate them.
template <class C>
GUIObject& ObjectOf(typename C::Object* w);
template <>
GUIObject& ObjectOf<ScreenClass>(OVScreenObject* w) { return *w->screen; }
template <>
GUIObject& ObjectOf<ControlClass>(OVControlObject* w) { return *w->control; }

template <class C>
int GetNumProperties(lua_State* L, typename C::Object* w, int, int results) {
    PushResultInt(L, ObjectOf<C>(w).GetNumProperties(), results);
    return results;
}
template <class C>
int GetPropertyName(lua_State* L, typename C::Object* w, int arg, int results) {
    int32_t i = 0;
    if (PropertyIndex(L, ObjectOf<C>(w), arg, &i)) PushResultString(L, ObjectOf<C>(w).GetPropertyName(i), results);
    return results;
}
template <class C>
int GetPropertyDataType(lua_State* L, typename C::Object* w, int arg, int results) {
    int32_t i = 0;
    if (!PropertyIndex(L, ObjectOf<C>(w), arg, &i)) return results;
    // A type that has no name gives no result, and no warning either.
    if (const char* n = GUIDataTypeName(ObjectOf<C>(w).GetPropertyDataType(i))) PushResultCString(L, n, results);
    return results;
}
template <class C>
int GetPropertyIsRuntimeOnly(lua_State* L, typename C::Object* w, int arg, int results) {
    int32_t i = 0;
    if (PropertyIndex(L, ObjectOf<C>(w), arg, &i)) PushResultBool(L, ObjectOf<C>(w).IsPropertyRuntimeOnly(i), results);
    return results;
}
template <class C>
int GetNumActions(lua_State* L, typename C::Object* w, int, int results) {
    PushResultInt(L, ObjectOf<C>(w).GetNumActions(), results);
    return results;
}
template <class C>
int GetActionName(lua_State* L, typename C::Object* w, int arg, int results) {
    const int32_t i = GetArgInt(L, arg);
    // Same range rule as PropertyIndex, but counted over the actions and with its own message.
    if (i < 0 || i >= ObjectOf<C>(w).GetNumActions()) ScriptWarning(L, "Action index (%i) out of range", i);
    else PushResultString(L, ObjectOf<C>(w).GetActionName(i), results);
    return results;
}

// ---- OVScreen ----

int NewScreen(lua_State* L) {
    int arg = 1;
    const std::string name = GetArgString(L, arg);
    ScriptRef<OVScreenObject> wrapper(new OVScreenObject());
    // Needs no GUI root, unlike a window: a screen can be made first and put on a window later.
    wrapper->screen = CreateGUIScreen(name);
    if (!wrapper->screen) {
        ScriptWarning(L, "The Screen creation failed");
        return 0;
    }
    // Cast and extra reference as in NewWindow: WrapperOf expects an OVObject pointer, and the
    // pushed object needs a reference besides the ScriptRef's.
    wrapper->screen->SetUserData(static_cast<OVObject*>(wrapper.get()));
    wrapper->AddRef();
    return PushNewObject(L, wrapper.get());
}

int SetScreen(lua_State* L, OVScreenObject* s, int arg, int results) {
    // The type name stays empty, because the warnings for screens do not print it.
    return SetProperty(L, PropertyTarget{*s->screen, false, {}}, arg, results);
}
int GetScreenProperty(lua_State* L, OVScreenObject* s, int arg, int results) {
    return GetProperty(L, PropertyTarget{*s->screen, false, {}}, arg, results);
}

int AddControl(lua_State* L, OVScreenObject* s, int arg, int results) {
    OVControlObject* c = ControlClass::Check(L, arg);
    // Asked before AddControl, for the same reason as in AddScreen: afterwards the answer would no
    // longer show whether this was the first add.
    const bool already = c->control->GetScreen() == s->screen;
    if (!s->screen->AddControl(c->control)) {
        ScriptWarning(L, "Error adding the control to the screen");
        return results;
    }
    // One reference per control on the screen, however often it was added.
    if (!already) c->AddRef();
    return results;
}

int ExtractControl(lua_State* L, OVScreenObject* s, int arg, int results) {
    OVControlObject* c = ControlClass::Check(L, arg);
    // A control that is not on this screen is skipped without a warning, and its reference is
    // dropped just when the removal worked.
    if (c->control->GetScreen() == s->screen && s->screen->RemoveControl(c->control)) c->Release();
    return results;
}

int ExistControl(lua_State* L, OVScreenObject* s, int arg, int results) {
    // Asks for the control itself, not its wrapper, so this can be true for a name for which
    // GetControl finds nothing to return.
    PushResultBool(L, s->screen->FindControl(GetArgString(L, arg)) != nullptr, results);
    return results;
}

int GetControl(lua_State* L, OVScreenObject* s, int arg, int results) {
    if (IsNumberArg(L, arg)) {
        const int32_t index = GetArgInt(L, arg);
        if (OVObject* wrapper = WrapperOf(s->screen->GetControl(index))) return results + PushObjectRef(L, wrapper);
        ScriptWarning(L, "A control with the index (%i) does not exist", index);
    } else {
        const std::string name = GetArgString(L, arg);
        if (OVObject* wrapper = WrapperOf(s->screen->FindControl(name))) return results + PushObjectRef(L, wrapper);
        ScriptWarning(L, "A control with name (%s) does not exist", name.c_str());
    }
    return results;
}

int GetNumControls(lua_State* L, OVScreenObject* s, int, int results) {
    PushResultInt(L, s->screen->GetNumControls(), results);
    return results;
}

// ---- OVControl ----

int NewControl(lua_State* L) {
    int arg = 1;
    // Type first, then name; two statements keep that order.
    const std::string type = GetArgString(L, arg);
    const std::string name = GetArgString(L, arg);
    ScriptRef<OVControlObject> wrapper(new OVControlObject());
    wrapper->control = CreateControl(type.c_str(), name);
    if (!wrapper->control) {
        // An unknown type and a failed initialisation both arrive here as null, hence the one
        // message for both.
        ScriptWarning(L, "%s (%s) %s", "Invalid control type", type.c_str(), "or init control failed");
        return 0;
    }
    wrapper->control->SetUserData(static_cast<OVObject*>(wrapper.get()));
    wrapper->AddRef();
    return PushNewObject(L, wrapper.get());
}

int SetControl(lua_State* L, OVControlObject* c, int arg, int results) {
    return SetProperty(L, PropertyTarget{*c->control, true, c->control->GetTypeName()}, arg, results);
}
int GetControlProperty(lua_State* L, OVControlObject* c, int arg, int results) {
    return GetProperty(L, PropertyTarget{*c->control, true, c->control->GetTypeName()}, arg, results);
}

// The names scripts call, with their functions; the null pair marks the end and has to stay last.
// ScriptThunk takes the function as a template argument, so its signature must match the shape
// described at AddWindow.
const ScriptMethod GUIClass::kMethods[] = {
    {"Help", ScriptHelp<GUIClass>},
    {"GetType", ScriptGetType<GUIClass>},
    {"AddWindow", ScriptThunk<GUIClass, AddWindow>},
    {"GetWindow", ScriptThunk<GUIClass, GetWindow>},
    {"ExtractWindow", ScriptThunk<GUIClass, ExtractWindow>},
    {"GetNumWindows", ScriptThunk<GUIClass, GetNumWindows>},
    {"SetCaptionHook", ScriptThunk<GUIClass, SetCaptionHook>},
    {nullptr, nullptr},
};

const ScriptMethod WindowClass::kMethods[] = {
    {"Help", ScriptHelp<WindowClass>},
    {"GetType", ScriptGetType<WindowClass>},
    {"AddScreen", ScriptThunk<WindowClass, AddScreen>},
    {"ExtractScreen", ScriptThunk<WindowClass, ExtractScreen>},
    {"GetScreen", ScriptThunk<WindowClass, GetScreen>},
    {"GetNumScreens", ScriptThunk<WindowClass, GetNumScreens>},
    {"Set", ScriptThunk<WindowClass, SetWindow>},
    {"Get", ScriptThunk<WindowClass, GetWindowKey>},
    {nullptr, nullptr},
};

using SC = ScreenClass;
// The reflection rows are the templates above, instantiated for this class; the control table
// below has the same rows for its own.
const ScriptMethod ScreenClass::kMethods[] = {
    {"Help", ScriptHelp<SC>},
    {"GetType", ScriptGetType<SC>},
    {"Set", ScriptThunk<SC, SetScreen>},
    {"Get", ScriptThunk<SC, GetScreenProperty>},
    {"AddControl", ScriptThunk<SC, AddControl>},
    {"ExtractControl", ScriptThunk<SC, ExtractControl>},
    {"ExistControl", ScriptThunk<SC, ExistControl>},
    {"GetControl", ScriptThunk<SC, GetControl>},
    {"GetNumControls", ScriptThunk<SC, GetNumControls>},
    {"GetNumProperties", ScriptThunk<SC, GetNumProperties<SC>>},
    {"GetPropertyName", ScriptThunk<SC, GetPropertyName<SC>>},
    {"GetPropertyDataType", ScriptThunk<SC, GetPropertyDataType<SC>>},
    {"GetPropertyIsRuntimeOnly", ScriptThunk<SC, GetPropertyIsRuntimeOnly<SC>>},
    {"GetNumActions", ScriptThunk<SC, GetNumActions<SC>>},
    {"GetActionName", ScriptThunk<SC, GetActionName<SC>>},
    {nullptr, nullptr},
};

using CC = ControlClass;
const ScriptMethod ControlClass::kMethods[] = {
    {"Help", ScriptHelp<CC>},
    {"GetType", ScriptGetType<CC>},
    {"Set", ScriptThunk<CC, SetControl>},
    {"Get", ScriptThunk<CC, GetControlProperty>},
    {"GetNumProperties", ScriptThunk<CC, GetNumProperties<CC>>},
    {"GetPropertyName", ScriptThunk<CC, GetPropertyName<CC>>},
    {"GetPropertyDataType", ScriptThunk<CC, GetPropertyDataType<CC>>},
    {"GetPropertyIsRuntimeOnly", ScriptThunk<CC, GetPropertyIsRuntimeOnly<CC>>},
    {"GetNumActions", ScriptThunk<CC, GetNumActions<CC>>},
    {"GetActionName", ScriptThunk<CC, GetActionName<CC>>},
    {nullptr, nullptr},
};

class GUIExtension final : public ScriptExtension {
public:
    void Register(lua_State* L) override {
        for (const ScriptClassDef* def : {&kOVGUIClass, &kOVWindowClass, &kOVScreenClass, &kOVControlClass})
            RegisterScriptClass(L, *def);
    }
    // Lua text that puts an OVGUI in the global ovGUI. It needs the class name, so Register has to
    // come first.
    const char* GetInitText() override { return "ovGUI = OVGUI()"; }
};

}  // namespace

// These join a class name, its method table, the function behind its constructor and the one that
// releases an object; Register walks over the four.
const ScriptClassDef kOVGUIClass{kGUIClassName, GUIClass::kMethods, NewGUI, ReleaseScriptObject};
const ScriptClassDef kOVWindowClass{kWindowClassName, WindowClass::kMethods, NewWindow, ReleaseScriptObject};
const ScriptClassDef kOVScreenClass{kScreenClassName, ScreenClass::kMethods, NewScreen, ReleaseScriptObject};
const ScriptClassDef kOVControlClass{kControlClassName, ControlClass::kMethods, NewControl, ReleaseScriptObject};

ScriptExtension* GUIScriptExtension() {
    // One object for the whole process, made at the first call; the caller must not delete it.
    static GUIExtension extension;
    return &extension;
}

// Hands the text to the hook action in a dictionary under "Caption" and takes the answer from
// "CaptionTrans". With no hook, no dictionary or a failed call, the text comes back untranslated.
std::string ActionCaptionTranslator::Translate(const std::string& text) {
    if (hook.empty()) return text;
    ScriptRef<OVDictionary> dict(OVDictionary::Create());
    if (!dict) return text;
    dict->SetString("Caption", text.c_str());
    // A copy, because the action may call SetCaptionHook while it runs; the message below then
    // still names the action that was called.
    const std::string action = hook;
    if (!InvokeAction(action.c_str(), dict.get(), nullptr)) return text;
    std::string translated;
    // An action that ran but gave no answer shows up in the caption itself: for a hook named F,
    // "ERROR, Caption not filled in the function F".
    if (!dict->GetString("CaptionTrans", &translated)) translated = "ERROR, Caption not filled in the function " + action;
    return translated;
}

}  // namespace tk
