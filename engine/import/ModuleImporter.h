#pragma once
// What the XM and MOD importers share: a new song filled from the stream,
// deleted again when the reader fails, and the comments made of the
// instrument names.
#include "engine/import/Importers.h"

class ByteReader;

class ModuleImporter : public SongImporter {
public:
    Song* Load(FileStream* stream, LoadContext* context) override;
    bool HasUnknownChunks() override { return false; }

    // Fills the song being built (a new one when none is); 0 on success,
    // 1 on failure. Closes the stream.
    int Read(FileStream* stream);

protected:
    // Reads the module from its first byte; 0 on success.
    virtual int ReadModule(ByteReader& reader) = 0;
    // Short name for load messages ("XM", "MOD").
    virtual const char* FormatName() const = 0;

    Song* m_pSong = nullptr;
    LoadContext* m_pContext = nullptr;
};

// The song comments made from the instrument names, each followed by a
// carriage return.
void BuildInstrumentComments(Song* song);
