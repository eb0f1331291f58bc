/*
 * Keeps named values in a flat list searched key by key, and holds the process-wide runner that
 * actions go through. Both setters reach their entry through Slot, which reuses a match or
 * appends, so a key occurs once and keeps its first position. The getters use Find and then check
 * the kind, so a number is not handed out as text.
 */
#include "toolkit/model/EventItem.h"

namespace tk {

namespace {
GUIActionRunner* g_runner = nullptr;
}

const GUIEventItem::Entry* GUIEventItem::Find(std::string_view key) const {
    for (const Entry& e : m_entries)
        if (e.key == key) return &e;
    return nullptr;
}

GUIEventItem::Entry& GUIEventItem::Slot(std::string_view key) {
    for (Entry& e : m_entries)
        if (e.key == key) return e;
    Entry e;
    e.key = std::string(key);
    m_entries.push_back(std::move(e));
    return m_entries.back();
}

void GUIEventItem::SetString(std::string_view key, std::string_view value) {
    Entry& e = Slot(key);
    // All payload fields are rewritten, so an entry that changes kind carries nothing over from
    // the old one.
    e.isNumber = false;
    e.text = std::string(value);
    e.number = 0.0;
}

void GUIEventItem::SetNumber(std::string_view key, double value) {
    Entry& e = Slot(key);
    e.isNumber = true;
    e.text.clear();
    e.number = value;
}

const std::string* GUIEventItem::GetString(std::string_view key) const {
    const Entry* e = Find(key);
    return e && !e->isNumber ? &e->text : nullptr;
}

const double* GUIEventItem::GetNumber(std::string_view key) const {
    const Entry* e = Find(key);
    return e && e->isNumber ? &e->number : nullptr;
}

void SetGUIActionRunner(GUIActionRunner* runner) { g_runner = runner; }
GUIActionRunner* GetGUIActionRunner() { return g_runner; }

bool RunGUIAction(const std::string& name, GUIEventItem* item) {
    // With no runner or an empty name the result is false and item is left as it was.
    return g_runner && !name.empty() && g_runner->RunAction(name, item);
}

GUIEventItem MakeGUIItem(std::string_view subType, std::string_view name) {
    GUIEventItem item;
    item.SetString("Type", "GUIItem");
    item.SetString("SubType", subType);
    item.SetString("Name", name);
    return item;
}

}  // namespace tk
