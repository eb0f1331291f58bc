#pragma once
// Extended Module (XM) files read into a new song.
#include <cstdint>

#include "engine/player/Importers.h"

class ByteReader;
class Pattern;

class XmImporter : public SongImporter {
public:
    Song* Load(FileStream* stream, LoadContext* context) override;
    // True when the stream starts with "Extended Module: ".
    bool Probe(FileStream* stream) override;
    bool HasUnknownChunks() override { return false; }

    // Fills the song being built; 0 on success, 1 on failure. Closes the stream.
    int Read(FileStream* stream);

    // Song capacity the reader keeps to.
    static constexpr uint32_t kMaxPatterns = 256;
    static constexpr uint32_t kMaxInstruments = 128;
    static constexpr uint32_t kMaxTracks = 64;
    static constexpr uint32_t kMaxRows = 256;

private:
    int ReadModule(ByteReader& reader);
    bool ReadPatterns(ByteReader& reader, uint32_t count, uint32_t channels);
    void ReadInstruments(ByteReader& reader, uint32_t count);

    Song* m_pSong = nullptr;
    LoadContext* m_pContext = nullptr;
};

// The song comments made from the instrument names, each followed by a
// carriage return (shared with the MOD importer).
void BuildInstrumentComments(Song* song);
