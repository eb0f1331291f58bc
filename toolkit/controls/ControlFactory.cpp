#include <cstring>

#include "toolkit/controls/BasicControls.h"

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

const KindEntry kKinds[] = {
    {"Static", &Make<GUIStatic>},
    {"Section", &Make<GUISection>},
};

}  // namespace

GUIControl* CreateControl(const char* typeName, const std::string& name) {
    if (!typeName) return nullptr;
    for (const KindEntry& k : kKinds) {
        if (std::strcmp(typeName, k.typeName) != 0) continue;
        GUIControl* c = k.make();
        if (!c->Init(k.typeName, name)) {
            ReleaseGUIObject(c);
            return nullptr;
        }
        return c;
    }
    return nullptr;
}

}  // namespace tk
