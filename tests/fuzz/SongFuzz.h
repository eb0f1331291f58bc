#pragma once
// Song importers under the fuzzer: probe, rewind, then load whatever the
// probe said (the reader must hold against anything), as the player does.
#include <memory>

#include "FuzzSupport.h"
#include "engine/core/FileStream.h"
#include "engine/model/Song.h"
#include "engine/import/Importers.h"

template <class Importer>
int FuzzSongImporter(const uint8_t* data, size_t size, const char* ext) {
    std::string path = FuzzWriteTemp(data, size, ext);
    std::unique_ptr<FileStream> stream(FileOpen(path.c_str(), "rb"));
    if (!stream) return 0;
    Importer importer;
    importer.Probe(stream.get());
    stream->Seek(0, 0);
    LoadContext context;
    std::unique_ptr<Song> song(importer.Load(stream.get(), &context));
    if (song) song->Validate();
    FileClose(stream.get());
    return 0;
}
