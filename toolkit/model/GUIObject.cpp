/*
 * Holds an object's properties and actions in two vectors whose positions serve as ids. Register
 * fills them, the Find methods turn a name into a position or -1, SetActionScript stores a binding
 * and FireAction runs it. The header's accessors index without a range check, so a caller must
 * catch -1 first.
 */
#include "toolkit/model/GUIObject.h"

namespace tk {

const GUIDataType kActionNameParam[1] = {GUIDataType::String};

int32_t GUIObject::FindProperty(std::string_view name) const {
    for (size_t i = 0; i < m_properties.size(); ++i)
        if (m_properties[i].name == name) return int32_t(i);
    return -1;
}

int32_t GUIObject::FindAction(std::string_view name) const {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].name == name) return int32_t(i);
    return -1;
}

bool GUIObject::SetActionScript(const GUIData* value) {
    if (!value || value->type != GUIDataType::Action) return false;
    if (value->actionIndex < 0 || value->actionIndex >= GetNumActions()) return false;
    if (value->params.empty() || !value->params[0] || value->params[0]->type != GUIDataType::String) return false;
    m_actions[size_t(value->actionIndex)].boundAction = value->params[0]->text;
    return true;
}

bool GUIObject::FireAction(int32_t index, GUIEventItem* item) {
    if (index < 0 || index >= GetNumActions()) return false;
    // Copied: the action may rebind or destroy this object while it runs.
    const std::string bound = m_actions[size_t(index)].boundAction;
    if (bound.empty()) return false;
    // Set before the run so that the script can read it; nothing after the run touches this
    // object.
    if (item) item->SetString("Action", m_actions[size_t(index)].name);
    return RunGUIAction(bound, item);
}

void GUIObject::Register(const ObjectTable& table) {
    if (table.hasProperties)
        for (const PropertyDef& d : table.properties)
            m_properties.push_back(PropertyInfo{d.dataType, d.indexType, d.name, d.runtimeOnly});
    if (table.hasActions)
        for (const ActionDef& d : table.actions)
            m_actions.push_back(ActionInfo{d.name, {d.paramTypes.begin(), d.paramTypes.end()}, {}});
}

void GUIObject::ClearTables() {
    m_properties.clear();
    m_actions.clear();
}

void ReleaseGUIObject(GUIObject* object) {
    if (!object) return;
    // The count starts at 1 for the creator, so after one AddRef the second release deletes.
    if (--object->m_refCount <= 0) delete object;
}

}  // namespace tk
