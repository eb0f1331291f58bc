#pragma once
// The GUIItem record an event hands to a script action, and the runner that
// runs script actions by name for the toolkit.
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// Named string and number items, in the order they were first set.
class GUIEventItem {
public:
    struct Entry {
        std::string key;
        bool isNumber = false;
        std::string text;
        double number = 0.0;
    };

    void SetString(std::string_view key, std::string_view value);
    void SetNumber(std::string_view key, double value);
    // Null when the key is absent or holds the other kind.
    const std::string* GetString(std::string_view key) const;
    const double* GetNumber(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    const Entry* Find(std::string_view key) const;
    Entry& Slot(std::string_view key);
    std::vector<Entry> m_entries;
};

// Runs the script action called name with item as its parameter record (null
// for none); the action may add items that the caller reads back. True when
// the action was found and ran.
class GUIActionRunner {
public:
    virtual ~GUIActionRunner() = default;
    virtual bool RunAction(const std::string& name, GUIEventItem* item) = 0;
};

// The runner every toolkit object fires through (one per process, installed by
// the script host; null: nothing runs).
void SetGUIActionRunner(GUIActionRunner* runner);
GUIActionRunner* GetGUIActionRunner();
bool RunGUIAction(const std::string& name, GUIEventItem* item);

// An item with "Type" = "GUIItem", "SubType" and "Name" set.
GUIEventItem MakeGUIItem(std::string_view subType, std::string_view name);

}  // namespace tk
