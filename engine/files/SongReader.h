#pragma once
// The native song importer: reads a song file's chunk tree into a new Song,
// skipping (and remembering) chunks it does not know, and the reader of the
// instrument file. Every slot, index, count and length read is checked before it
// is used; a damaged chunk is skipped with a load message.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/ChunkIo.h"
#include "engine/import/Importers.h"

class MultiFx;
class Synth;
struct KeptPluginRecord;
enum class PluginPlace : uint8_t;
class Sample;
class Instrument;
class Pattern;

// What the reader needs of the engine and the settings to create the plug-ins a
// file names. Only the file's base name is used, looked up in these folders.
struct SongPluginSetup {
    int32_t sampleRate = 44100;
    // Effect folders besides the load context's plug-in folder.
    std::vector<std::string> effectFolders;
    // The VST folder(s) for song synths and instrument synths.
    std::vector<std::string> synthFolders;
    // Creates an effect from the library path found; the engine's host by default.
    MultiFx* (*createEffect)(const char* path, int32_t sampleRate) = nullptr;
};

// The setup of readers made without one (the player's importer lists). The shell
// sets it once the engine runs and whenever the plug-in folders change.
void SetDefaultSongPluginSetup(const SongPluginSetup& setup);
SongPluginSetup GetDefaultSongPluginSetup();

class SongReader : public SongImporter {
public:
    SongReader() : SongReader(GetDefaultSongPluginSetup()) {}
    explicit SongReader(SongPluginSetup setup);
    ~SongReader() override;

    Song* Load(FileStream* stream, LoadContext* context) override;
    bool Probe(FileStream* stream) override;
    bool HasUnknownChunks() override { return m_bUnknownChunks != 0; }

    // Fills the reader's song; 1 for a null stream, else 0. Closes the stream.
    int32_t Read(FileStream* stream);

    // The instrument of an instrument file (owned by the caller), or null when the
    // file cannot be opened or does not carry one of the instrument magics.
    Instrument* LoadInstrumentFile(const char* path);

private:
    using Scope = ChunkReader::Scope;

    // One chunk header of a list; false at the end of the list's data.
    bool NextChunk(uint32_t* id, uint32_t* length);
    bool NextSmallChunk(uint16_t* id, uint16_t* length);
    // Logs and remembers a chunk this reader does not read (the caller's scope
    // then moves past its body).
    void NoteUnknown(const char* logLine);
    // A load message (when there is a context with room) and a log line.
    void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Leaves a chunk; a body that was cut short or whose fields ran past its end
    // costs a message naming what it held.
    void LeaveChecked(const Scope& scope, const char* what);
    // Reads a list of chunks up to its End: read(id) reads a chunk it knows and
    // returns what the chunk held (for messages), or null without reading to have
    // the chunk skipped as unknown.
    template <class ReadFn>
    void ReadList(const char* unknownLine, ReadFn read);

    void ReadHeader(uint32_t id, uint32_t length);
    void ReadTopChunk(uint32_t id, uint32_t length);
    void ReadInfo(uint32_t id);
    void ReadPatterns();
    void ReadPattern();
    void ReadTrack(Pattern* pattern);
    void ReadInstruments();
    // instrument null: read the slot byte and place a new instrument in the song.
    void ReadInstrument(uint32_t version, Instrument* instrument);
    void ReadInstrumentBody(uint32_t version, Instrument* instrument);
    void ReadKeyMap(uint32_t version, Instrument* instrument);
    void ReadFilterV1(Instrument* instrument);
    void ReadInstrumentSubChunks(Instrument* instrument, bool raw);
    void ReadSample(Instrument* instrument, bool raw);
    void ReadSampleData(uint32_t format, Sample* sample);
    void ReadEnvelope(uint32_t version, Instrument* instrument);
    void ReadInstrumentSynth(Instrument* instrument);
    // Plug-in records are read into kept records (UnloadedPlugin.h); once the
    // whole file is read, the plug-ins are made from them, except those marked
    // as faulted, which stay kept. index: the instrument's slot, or -1 for an
    // instrument file (the caller's place note then says where it goes).
    void MakeInstrumentSynth(Instrument* instrument, int index);
    template <class Plugin>
    using Creator = Plugin* (SongReader::*)(const std::string& storedPath);
    // The plug-in create makes from a kept record's path, given the record's
    // state, or null.
    template <class Plugin, class Kept>
    Plugin* MakeFromKept(Kept& kept, PluginPlace place, int index, Creator<Plugin> create);
    void MakeSongPlugins();
    // True when the record is marked as faulted: it stays kept, and a load
    // message says so.
    bool StaysUnloaded(const KeptPluginRecord& kept, PluginPlace place, int index);
    void ReadMultiFx();
    void ReadEffect(uint32_t version);
    void ReadMixer(uint32_t version);
    void ReadSynths();
    void ReadSynth();
    // Reads a parameter count and the values as stored.
    std::vector<float> ReadStoredParameters();
    // The optional mark after a plug-in record's last field: true when it says
    // the plug-in faulted.
    bool ReadPluginMark();

    MultiFx* CreateEffect(const std::string& storedPath);
    // A song synth or an instrument's synth, found in the synth folders.
    Synth* CreateSongSynth(const std::string& storedPath);

    SongPluginSetup m_setup;
    Song* m_pSong = nullptr;
    FileStream* m_pStream = nullptr;
    uint8_t m_bUnknownChunks = 0;
    LoadContext* m_pContext = nullptr;
    std::unique_ptr<ChunkReader> m_in;
};

// The instrument file as one of the player's instrument importers.
class NativeInstrumentImporter : public InstrumentImporter {
public:
    NativeInstrumentImporter() : m_setup(GetDefaultSongPluginSetup()) {}
    explicit NativeInstrumentImporter(SongPluginSetup setup) : m_setup(std::move(setup)) {}
    Instrument* Load(const char* path) override;
    bool Probe(const char* path) override;

private:
    SongPluginSetup m_setup;
};

// The instrument file read with the default setup, or null (the player's native
// instrument reader).
Instrument* ReadNativeInstrumentFile(const char* path);
