#pragma once
// Writes a whole song as a native song file into an open stream, or one
// instrument as an instrument file. Every chunk writer returns 0, or 1 when a
// write failed (the caller then reports a failed save).
#include <cstdint>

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
    // a file that was there before is kept when the save fails.
    uint32_t SaveInstrument(const char* path, const Instrument* instrument);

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
    // The object of effect slot i: the engine's slot when the song is linked to
    // the engine, else an effect the loader made and the player has not taken yet.
    MultiFx* EffectOf(int i) const;

    const Song* m_pSong = nullptr;
    ChunkWriter m_out{nullptr};
    bool m_bCompress = false;
};
