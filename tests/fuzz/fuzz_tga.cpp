// TGA images, as plain files and as pack entries, with and without the mask.
#include "engine/core/ImageLoader.h"
#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"
#include "FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzWriteTemp(data, size, ".tga");
    // Room for 64 by 64 pixels at three bytes each, 12288 bytes. The size is passed with each read
    // into it, so larger pictures meet a bounded destination.
    std::vector<uint8_t> buf(64 * 64 * 3);
    int32_t w, h, bits;
    ReadImage(nullptr, path.c_str(), &w, &h, buf.data(), buf.size());
    std::vector<uint8_t> pixels;
    LoadImagePixels(nullptr, path.c_str(), pixels, &w, &h, &bits);

    PackWriter pw;
    pw.Add("skin\\x.tga", std::vector<uint8_t>(data, data + size));
    std::string packPath = path + ".ovs";
    // The keyed reads need the saved archive and must use the entry name given to Add; they differ
    // only in the last argument.
    if (pw.Save(packPath)) {
        PackFile pack(packPath.c_str());
        ReadImageKeyed(&pack, "skin\\x.tga", &w, &h, buf.data(), buf.size(), &bits, 0);
        ReadImageKeyed(&pack, "skin\\x.tga", &w, &h, buf.data(), buf.size(), &bits, 1);
    }
    return 0;
}
