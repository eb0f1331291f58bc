#pragma once
// Writes a whole song as a native song file into an open stream, or one
// instrument as an instrument file. Every chunk writer returns 0, or 1 when a
// write failed (the caller then reports a failed save).
#include <cstdint>
#include <string>

#include "engine/files/ChunkIo.h"

class FileStream;
class Song;
class Pattern;
class Instrument;
class Sample;
class MultiFx;
class Synth;
struct Envelope;

class SongWriter {
public:
    SongWriter() = default;

    // 0 on success, 1 when anything could not be written. Leaves the stream open
    // (flushed). compression: when not null and non-zero, sample values are
    // stored as Ogg Vorbis.
    int32_t Save(FileStream* stream, const Song* song, const uint8_t* compression);
    // 0 when written completely, 1 when the file cannot be created or written;
    // a file that was there before is kept when the save fails, and *error
    // (when given) holds the system's reason (0: none).
    uint32_t SaveInstrument(const char* path, const Instrument* instrument, int* error = nullptr);

    // The internal-error backup: the record of every plug-in of this library
    // file is marked as faulted, so that loading the file leaves it unloaded.
    // ask false: those plug-ins are not asked for their parameters (they may
    // fault again); their records then hold none. Records that were left
    // unloaded for a fault are marked again by every save.
    void SetFaultedPlugin(const std::string& file, bool ask);

    int WriteHeader();
    int WriteInfo();
    int WritePatterns();
    int WritePattern(const Pattern* pattern, int number);
    int WriteTrack(const Pattern* pattern, int track);
    int WriteInstruments();
    // raw: the bare version-5 body of the instrument file (no id, length, slot or colour).
    int WriteInstrument(const Instrument* instrument, int slot, bool raw);
    int WriteSample(const Sample* sample, int slot);
    int WriteSampleData(const Sample* sample);
    int WriteEnvelope(const Envelope* envelope, int kind, int index);
    int WriteInstrumentSynth(Synth* synth);
    int WriteMultiFx();
    int WriteEffect(MultiFx* effect, int slot);
    int WriteMixer();
    int WriteSynths();
    int WriteSynth(Synth* synth, int slot);

private:
    int Result() const { return m_out.Ok() ? 0 : 1; }
    template <class Plugin>
    bool IsMarked(Plugin* plugin) const;
    // The parameter count and values of a record.
    template <class Plugin>
    void WriteParameters(Plugin* plugin, bool marked);
    // The record's tail when it is marked.
    void WriteMark(bool marked);

    const Song* m_pSong = nullptr;
    ChunkWriter m_out{nullptr};
    bool m_bCompress = false;
    std::string m_faultedFile;
    bool m_askFaulted = true;
};
