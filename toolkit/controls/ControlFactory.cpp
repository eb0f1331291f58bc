/*
 * Creates a control from its type name by looking up a table of maker functions, then runs the
 * two-stage Init that the constructor leaves undone.
 */
#include <cstring>

#include "toolkit/controls/BasicControls.h"
#include "toolkit/controls/ListTable.h"

namespace tk {

namespace {

template <class Kind>
GUIControl* Make() {
    return new Kind();
}

struct KindEntry {
    const char* typeName;
    GUIControl* (*make)();
};

// A new kind needs a row here, or CreateControl returns null for its name.
const KindEntry kKinds[] = {
    {"Button", &Make<GUIButton>}, {"Static", &Make<GUIStatic>},     {"Edit", &Make<GUIEdit>},
    {"List", &Make<GUIList>},     {"Table", &Make<GUITable>},       {"CheckBox", &Make<GUICheckBox>},
    {"Slider", &Make<GUISlider>}, {"Oscil", &Make<GUIOscil>},       {"Section", &Make<GUISection>},
};

}  // namespace

GUIControl* CreateControl(const char* typeName, const std::string& name) {
    if (!typeName) return nullptr;
    for (const KindEntry& k : kKinds) {
        if (std::strcmp(typeName, k.typeName) != 0) continue;
        GUIControl* c = k.make();
        if (!c->Init(k.typeName, name)) {
            // Controls are reference counted, so the first reference is released instead of
            // deleting the object.
            ReleaseGUIObject(c);
            return nullptr;
        }
        return c;
    }
    return nullptr;
}

}  // namespace tk
