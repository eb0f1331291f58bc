// XM modules: probe, then load whatever the probe accepts, as the player does.
#include <memory>

#include "FuzzSupport.h"
#include "engine/core/FileStream.h"
#include "engine/import/XmImporter.h"
#include "engine/model/Song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzWriteTemp(data, size, ".xm");
    std::unique_ptr<FileStream> stream(FileOpen(path.c_str(), "rb"));
    if (!stream) return 0;
    XmImporter importer;
    bool accepted = importer.Probe(stream.get());
    stream->Seek(0, 0);
    // Load even when the probe declines: the reader must hold against anything.
    (void)accepted;
    LoadContext context;
    std::unique_ptr<Song> song(importer.Load(stream.get(), &context));
    if (song) song->Validate();
    FileClose(stream.get());
    return 0;
}
