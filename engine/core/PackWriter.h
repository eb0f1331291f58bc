#pragma once
// Builds pack archives (for the asset build and for tests).
#include <cstdint>
#include <string>
#include <vector>

class PackWriter {
public:
    // False when the name is empty or longer than 30 characters.
    bool Add(const std::string& name, std::vector<uint8_t> bytes);
    bool AddFile(const std::string& name, const std::string& path);
    // Writes count, directory, then the entries in order. False on any write error.
    bool Save(const std::string& path) const;
    std::vector<uint8_t> Build() const;
    size_t Count() const { return m_entries.size(); }

private:
    struct Item {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Item> m_entries;
};
