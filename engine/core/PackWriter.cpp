/*
 * Collects named byte blocks in memory and lays them out as one pack archive. Add and AddFile
 * queue the items, Build turns the queue into the count, the directory and the data, and Save
 * writes that image to disk. Entries keep the order they were added in, in the directory and in
 * the data alike.
 */
#include "engine/core/PackWriter.h"

#include "engine/core/FileStream.h"

namespace {

// Lowest byte first, whatever the byte order of the machine.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

bool PackWriter::Add(const std::string& name, std::vector<uint8_t> bytes) {
    if (name.empty() || name.size() > 30) return false;
    m_entries.push_back({name, std::move(bytes)});
    return true;
}

bool PackWriter::AddFile(const std::string& name, const std::string& path) {
    FileStream* s = FileOpen(path.c_str(), "rb");
    if (!s) return false;
    int64_t size = s->Size();
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    bool ok = size >= 0 && (bytes.empty() || s->Read(bytes.data(), 1, bytes.size()) == bytes.size());
    s->Close();
    delete s;
    return ok && Add(name, std::move(bytes));
}

std::vector<uint8_t> PackWriter::Build() const {
    std::vector<uint8_t> out;
    Put32(out, uint32_t(m_entries.size()));
    // The data starts right after the directory: two entries of 5 and 7 bytes get the offsets 4 +
    // 76 = 80 and 85.
    uint64_t offset = 4 + 38 * uint64_t(m_entries.size());
    for (const Item& e : m_entries) {
        // Short names are padded with zeros; a name of 30 characters fills the field and has no
        // terminator.
        for (size_t i = 0; i < 30; ++i) out.push_back(i < e.name.size() ? uint8_t(e.name[i]) : 0);
        Put32(out, uint32_t(offset));
        Put32(out, uint32_t(e.bytes.size()));
        offset += e.bytes.size();
    }
    for (const Item& e : m_entries) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

bool PackWriter::Save(const std::string& path) const {
    std::vector<uint8_t> bytes = Build();
    if (bytes.size() > 0xFFFFFFFFull) return false;
    FileStream* s = FileOpen(path.c_str(), "wb");
    if (!s) return false;
    bool ok = s->Write(bytes.data(), 1, bytes.size()) == bytes.size();
    // The call stands before && so that the flush, and the close below, still run after a failed
    // write.
    ok = s->Flush() == 0 && ok;
    ok = s->Close() == 0 && ok;
    delete s;
    return ok;
}
