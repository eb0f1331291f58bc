// Native song files: probe, rewind and load whatever the probe said, with
// plug-ins that resolve, then validate the song.
#include <memory>

#include "FuzzSupport.h"
#include "PluginFakes.h"
#include "engine/core/FileStream.h"
#include "engine/model/Song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SongPluginSetup setup = FuzzPluginSetup();
    std::string path = FuzzWriteTemp(data, size, ".ovm");
    std::unique_ptr<FileStream> stream(FileOpen(path.c_str(), "rb"));
    if (!stream) return 0;
    SongReader reader(setup);
    reader.Probe(stream.get());
    stream->Seek(0, 0);
    LoadContext context;
    std::unique_ptr<Song> song(reader.Load(stream.get(), &context));
    if (!song || context.count > LoadContext::kMaxMessages) __builtin_trap();
    song->Validate();
    return 0;
}
