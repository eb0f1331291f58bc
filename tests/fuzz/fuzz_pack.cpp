// Pack archives: open, list, select and read every entry.
#include "engine/core/PackFile.h"
#include "FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzWriteTemp(data, size, ".pack");
    PackFile p(path.c_str());
    std::vector<uint8_t> buf;
    for (int i = 0; i < p.GetCount(); ++i) {
        const PackFile::Entry* e = p.GetEntry(i);
        if (!p.Select(e->name)) continue;
        uint32_t n = p.Remaining();
        buf.resize(n + 1);
        // The halves add up to n for odd sizes too: 5 is read as 2, then 3.
        p.Read(buf.data(), n / 2);
        p.Read(buf.data(), n - n / 2);
        // With n bytes already requested, this asks for one more than the entry reported.
        p.Read(buf.data(), 1);
    }
    return 0;
}
