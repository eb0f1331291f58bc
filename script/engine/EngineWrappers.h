#pragma once
// Script wrappers of the song model. Each object has one owner at any time: a
// wrapper that made it (owns), or the container it was handed to (the player,
// a song, an instrument). A wrapper that does not own its object finds it again
// through its container on every use, so an object its owner replaced or freed
// reads as gone (a warning), never as a freed pointer.
#include <cstdint>

#include "engine/model/Song.h"
#include "script/core/Binding.h"

class Instrument;
class Sample;

extern const NamedScriptTypeInfo kOVSongType;
extern const NamedScriptTypeInfo kOVPatternType;
extern const NamedScriptTypeInfo kOVInstrumentType;
extern const NamedScriptTypeInfo kOVSampleType;

class OVSong final : public OVObject {
public:
    OVSong(Song* song, bool owns) : OVObject(&kOVSongType), m_song(song), m_owns(owns) {}
    ~OVSong() override;
    // The song while it lives: owned, or the player's current song.
    Song* Get() const { return m_owns ? m_song : PlayerSong(); }
    Song* Raw() const { return m_song; }
    bool Owns() const { return m_owns; }
    // The player took the song.
    void ReleaseOwnership() { m_owns = false; }

    static OVSong* Check(lua_State* L, int n);

private:
    // The song when the player holds it as its current song, else null.
    Song* PlayerSong() const;

    Song* m_song;
    bool m_owns;
};

class OVPattern final : public OVObject {
public:
    OVPattern(OVSong* song, int slot, Pattern* pattern);
    ~OVPattern() override;
    // The pattern while its song still holds it in the slot.
    Pattern* Get() const {
        Song* song = m_song->Get();
        return song && song->GetPattern(m_slot) == m_pattern ? m_pattern : nullptr;
    }
    Song* GetSong() const { return m_song->Get(); }

    static OVPattern* Check(lua_State* L, int n);

private:
    OVSong* m_song;   // one reference held
    int m_slot;
    Pattern* m_pattern;
};

class OVInstrument final : public OVObject {
public:
    // Owning: made by the script.
    explicit OVInstrument(Instrument* instrument);
    // Not owning: slot of song.
    OVInstrument(OVSong* song, int slot, Instrument* instrument);
    ~OVInstrument() override;
    Instrument* Get() const;
    bool Owns() const { return m_owns; }
    // The song it belongs to (null while owned or gone).
    Song* GetSong() const { return m_song ? m_song->Get() : nullptr; }
    // The song took it into slot.
    void MovedTo(OVSong* song, int slot);

    static OVInstrument* Check(lua_State* L, int n);

private:
    OVSong* m_song = nullptr;   // one reference held while not owning
    int m_slot = 0;
    Instrument* m_instrument;
    bool m_owns;
};

class OVSample final : public OVObject {
public:
    explicit OVSample(Sample* sample);
    OVSample(OVInstrument* instrument, int slot, Sample* sample);
    ~OVSample() override;
    Sample* Get() const;
    bool Owns() const { return m_owns; }
    Song* GetSong() const { return m_instrument ? m_instrument->GetSong() : nullptr; }
    void MovedTo(OVInstrument* instrument, int slot);

    static OVSample* Check(lua_State* L, int n);

private:
    OVInstrument* m_instrument = nullptr;   // one reference held while not owning
    int m_slot = 0;
    Sample* m_sample;
    bool m_owns;
};

// Stops the audio while an edit replaces what the render thread reads of the
// current song; does nothing for any other song.
class CurrentSongEdit {
public:
    explicit CurrentSongEdit(const Song* song);
    ~CurrentSongEdit();
    CurrentSongEdit(const CurrentSongEdit&) = delete;
    CurrentSongEdit& operator=(const CurrentSongEdit&) = delete;

private:
    bool m_paused = false;
};

extern const ScriptClassDef kOVSongClass;
extern const ScriptClassDef kOVPatternClass;
extern const ScriptClassDef kOVInstrumentClass;
extern const ScriptClassDef kOVSampleClass;
extern const ScriptClassDef kOVPlayerClass;
