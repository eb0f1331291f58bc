/*
 * Binds instruments and their samples to scripts, with checks on the values that scripts pass in.
 * A call first reads its arguments, then asks the wrapper for its live object, then checks ranges,
 * and only then changes anything. Objects made by a script belong to their wrapper until a
 * container takes them. From then on the wrapper finds them through its container's slot. Changes
 * to sample slots, key zones and sample data are made under a CurrentSongEdit.
 */
#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "script/core/ScriptLog.h"
#include "script/data/OVArray.h"
#include "script/engine/EngineWrappers.h"

const NamedScriptTypeInfo kOVInstrumentType("OVInstrument");
const NamedScriptTypeInfo kOVSampleType("OVSample");

namespace {

// Sample numbers end one below kNoZoneSample, which keeps 255 free to mean that a key has no
// sample.
constexpr int32_t kSampleNumberMax = 254;
constexpr int32_t kNoZoneSample = 255;
constexpr int32_t kPanningMax = 255;
// Both limits fit in int8_t, which SetToneRel casts to after its range test.
constexpr int32_t kToneRelMin = -48;
constexpr int32_t kToneRelMax = 71;
constexpr int32_t kLoopTypeMax = kLoopPingPong;
// The magnitude of the lowest 16-bit sample, and also the midpoint of the unsigned 16-bit range.
constexpr double kFullScale = 32768.0;
constexpr double kSignedRange = 2147483648.0;   // 2^31
// Brings a signed 32-bit value down to the 16-bit scale: 2^31 / 65536 is 32768.
constexpr double kDwordScale = 1.0 / 65536.0;

struct InstrumentClass : ScriptClass<InstrumentClass, OVInstrument> {
    static constexpr const char* kName = "OVInstrument";
    static const ScriptMethod kMethods[];
};

struct SampleClass : ScriptClass<SampleClass, OVSample> {
    static constexpr const char* kName = "OVSample";
    static const ScriptMethod kMethods[];
};

// The script functions reach the instrument through this test at each call and don't keep the
// pointer between calls. A null result means the warning has been given and the caller only has to
// return.
Instrument* LiveInstrument(lua_State* L, OVInstrument* w) {
    Instrument* instrument = w->Get();
    if (!instrument) ScriptWarning(L, "The instrument of this object no longer exists");
    return instrument;
}

Sample* LiveSample(lua_State* L, OVSample* w) {
    Sample* sample = w->Get();
    if (!sample) ScriptWarning(L, "The sample of this object no longer exists");
    return sample;
}

// ---- OVInstrument ----

int NewInstrument(lua_State* L) {
    auto* instrument = new Instrument;
    // The key map is reset before a script can see the new instrument. The wrapper made next owns
    // it.
    instrument->ResetKeyMap();
    return PushNewObject(L, new OVInstrument(instrument));
}

int InstrGetName(lua_State* L, OVInstrument* w, int, int results) {
    // When the instrument is gone nothing is pushed, and results goes back as it came.
    if (Instrument* i = LiveInstrument(L, w)) PushResultCString(L, i->GetName(), results);
    return results;
}

int InstrSetName(lua_State* L, OVInstrument* w, int arg, int results) {
    const std::string name = GetArgString(L, arg);
    if (Instrument* i = LiveInstrument(L, w)) i->SetName(name.c_str());
    return results;
}

bool CheckSampleSlot(lua_State* L, int32_t i) {
    // Slots count from 0, so kInstrumentSampleSlots itself is already out of range.
    if (i >= 0 && i < kInstrumentSampleSlots) return true;
    ScriptWarning(L, "Index parameter out of range");
    return false;
}

int ExistSample(lua_State* L, OVInstrument* w, int arg, int results) {
    const int32_t slot = GetArgInt(L, arg);
    Instrument* i = LiveInstrument(L, w);
    if (!i || !CheckSampleSlot(L, slot)) return results;
    // Asks about an empty slot without a warning, whereas GetSample warns about one.
    PushResultBool(L, i->GetSample(slot) != nullptr, results);
    return results;
}

int GetSample(lua_State* L, OVInstrument* w, int arg, int results) {
    const int32_t slot = GetArgInt(L, arg);
    Instrument* i = LiveInstrument(L, w);
    if (!i || !CheckSampleSlot(L, slot)) return results;
    Sample* sample = i->GetSample(slot);
    if (!sample) {
        ScriptWarning(L, "This sample does not exist");
        return results;
    }
    // Each call makes a new wrapper that does not own the sample. It remembers the slot and the
    // pointer, and reads as gone once the slot holds something else.
    return results + PushNewObject(L, new OVSample(w, slot, sample));
}

int SetSample(lua_State* L, OVInstrument* w, int arg, int results) {
    const int32_t slot = GetArgInt(L, arg);
    OVSample* wrapper = OVSample::Check(L, arg);
    Instrument* i = LiveInstrument(L, w);
    if (!i || !CheckSampleSlot(L, slot)) return results;
    Sample* sample = LiveSample(L, wrapper);
    // Storing a sample in the slot it already occupies has to stop here. A wrapper that doesn't
    // own it would otherwise store a clone and delete the original.
    if (!sample || i->GetSample(slot) == sample) return results;
    // A sample another instrument owns goes in as a copy.
    const bool moves = wrapper->Owns();
    Sample* stored = moves ? sample : sample->Clone();
    if (!stored) {
        ScriptWarning(L, "Not enough memory to copy the sample");
        return results;
    }
    // Declared outside the block so that the old sample can be deleted after the edit ends. The
    // audio is then stopped only for the exchange, and no longer for the freeing.
    Sample* replaced = nullptr;
    {
        // The song is null for an instrument that the script still owns.
        CurrentSongEdit edit(w->GetSong());
        replaced = i->SetSample(slot, stored, true);
    }
    delete replaced;
    // Ownership passes only when the script's own sample was stored. After a copy the wrapper
    // keeps pointing at the original in its other instrument. Without this call both the wrapper
    // and the instrument would free the same sample.
    if (moves) wrapper->MovedTo(w, slot);
    return results;
}

bool CheckKey(lua_State* L, int32_t key) {
    if (key >= 0 && key < kKeyZoneNotes) return true;
    ScriptWarning(L, "Key parameter out of range");
    return false;
}

int GetKeybSampleNum(lua_State* L, OVInstrument* w, int arg, int results) {
    const int32_t key = GetArgInt(L, arg);
    Instrument* i = LiveInstrument(L, w);
    if (!i || !CheckKey(L, key)) return results;
    // Asks for the sample over the full value range, the same range that SetKeybSampleNum writes.
    const int sample = i->GetZoneSample(key, 0, kKeyZoneMaxValue);
    // Negative results and numbers above 254 both reach the script as 255.
    PushResultInt(L, sample < 0 || sample > kSampleNumberMax ? kNoZoneSample : sample, results);
    return results;
}

int SetKeybSampleNum(lua_State* L, OVInstrument* w, int arg, int results) {
    const int32_t key = GetArgInt(L, arg);
    const int32_t sample = GetArgInt(L, arg);
    Instrument* i = LiveInstrument(L, w);
    if (!i || !CheckKey(L, key)) return results;
    if (sample < 0 || sample > kSampleNumberMax) {
        ScriptWarning(L, "SampleNumber parameter out of range");
        return results;
    }
    // The edit lasts until the function returns, so clearing and setting happen within one stop
    // and a key without zones is not played in between.
    CurrentSongEdit edit(w->GetSong());
    // Existing zones are removed first so that a single zone covering the whole range is left. A
    // key that was split into several zones loses the split.
    i->ClearZones(key);
    i->SetZone(key, sample, 0, kKeyZoneMaxValue);
    return results;
}

int GetFadeOut(lua_State* L, OVInstrument* w, int, int results) {
    if (Instrument* i = LiveInstrument(L, w)) PushResultUInt(L, i->GetFadeOut(), results);
    return results;
}

int SetFadeOut(lua_State* L, OVInstrument* w, int arg, int results) {
    const int32_t speed = GetArgInt(L, arg);
    Instrument* i = LiveInstrument(L, w);
    if (!i) return results;
    if (speed < 0 || speed > kFadeOutMax) {
        ScriptWarning(L, "FadeOut parameter out of range");
        return results;
    }
    // The range test above keeps the cast from cutting off bits.
    i->SetFadeOut(uint16_t(speed));
    return results;
}

// ---- OVSample ----

int NewSample(lua_State* L) { return PushNewObject(L, new OVSample(new Sample)); }

int SampleGetName(lua_State* L, OVSample* w, int, int results) {
    if (Sample* s = LiveSample(L, w)) PushResultCString(L, s->GetName(), results);
    return results;
}

int SampleSetName(lua_State* L, OVSample* w, int arg, int results) {
    const std::string name = GetArgString(L, arg);
    if (Sample* s = LiveSample(L, w)) s->SetName(name.c_str());
    return results;
}

constexpr const char* kNoSampleMemory = "Not enough memory for the sample data";

// An array element as a value on the 16-bit scale.
float SampleValue(const OVArray& a, int32_t k) {
    // The unsigned types are centred on zero before scaling. For OV_UBYTE, 0 gives -32768, 128
    // gives 0 and 255 gives 127 * 256 = 32512. For OV_UDWORD, 2147483648 gives 0.
    const double v = a.Get(k);
    switch (a.GetType()) {
        case OV_UBYTE: return float((v - 128.0) * 256.0);
        case OV_SBYTE: return float(v * 256.0);
        case OV_UWORD: return float(v - kFullScale);
        case OV_SWORD: return float(v);
        case OV_UDWORD: return float((v - kSignedRange) * kDwordScale);
        case OV_SDWORD: return float(v * kDwordScale);
        // Floating-point elements use -1 to 1 as full scale. 1.0 would give 32768, one above the
        // highest 16-bit value, so it is clamped to 32767, while -1.0 gives exactly -32768.
        default: return float(std::clamp(v * kFullScale, -kFullScale, kFullScale - 1.0));
    }
}

int SetData(lua_State* L, OVSample* w, int arg, int results) {
    OVArray* array = OVArray::Check(L, arg++);
    const int32_t channels = GetArgInt(L, arg);
    Sample* s = LiveSample(L, w);
    if (!s) return results;
    // From here on the tests run before anything is changed, so a refused array leaves the
    // sample's old data in place.
    if (array->GetCount() < 1) {
        ScriptWarning(L, "Array size invalid (zero)");
        return results;
    }
    if (channels != 1 && channels != 2) {
        ScriptWarning(L, "Channels parameter out of range");
        return results;
    }
    if (ScriptElementSize(array->GetType()) == 0) {
        ScriptWarning(L, "Array type invalid, possible bug in script implementation");
        return results;
    }
    // The values of the channels are interleaved, so the count must be a whole number of frames: 7
    // values can't be stereo. The channel test has to come first, as a channel count of 0 would
    // divide by zero here.
    if (array->GetCount() % channels != 0) {
        ScriptWarning(L, "Array size invalid");
        return results;
    }
    const int32_t count = array->GetCount();
    // The non-throwing form turns a failed allocation into the warning below instead of an
    // exception.
    std::unique_ptr<float[]> values(new (std::nothrow) float[size_t(count)]);
    if (!values) {
        ScriptWarning(L, kNoSampleMemory);
        return results;
    }
    // The conversion is done before the edit begins, so a long array doesn't lengthen the time the
    // audio is stopped.
    for (int32_t k = 0; k < count; ++k) values[size_t(k)] = SampleValue(*array, k);
    // Stays in force until the function returns, which also covers the FinishReplacedData call.
    CurrentSongEdit edit(w->GetSong());
    // The sample frees the array whether its block is made or not.
    if (!s->SetData(values.release(), uint32_t(count), channels, true)) ScriptWarning(L, kNoSampleMemory);
    // The loop type set before the values is kept for the points set after them.
    s->FinishReplacedData();
    return results;
}

template <class Getter>
int PushSampleValue(lua_State* L, OVSample* w, int results, Getter get) {
    // The getters share this test for a live sample and supply only the value to read. The cast to
    // int32_t gives the small integer types one way to be pushed.
    if (Sample* s = LiveSample(L, w)) PushResultInt(L, int32_t(get(*s)), results);
    return results;
}

int GetVolume(lua_State* L, OVSample* w, int, int results) {
    return PushSampleValue(L, w, results, [](const Sample& s) { return s.GetVolume(); });
}
int GetPanning(lua_State* L, OVSample* w, int, int results) {
    return PushSampleValue(L, w, results, [](const Sample& s) { return s.GetPanning(); });
}
int GetFineTune(lua_State* L, OVSample* w, int, int results) {
    return PushSampleValue(L, w, results, [](const Sample& s) { return s.GetFineTune(); });
}
int GetToneRel(lua_State* L, OVSample* w, int, int results) {
    return PushSampleValue(L, w, results, [](const Sample& s) { return s.GetRelativeNote(); });
}
int GetLoopType(lua_State* L, OVSample* w, int, int results) {
    // A stored type above the highest one that scripts know is reported as 0.
    return PushSampleValue(L, w, results, [](const Sample& s) { return s.GetLoopType() > kLoopTypeMax ? 0 : s.GetLoopType(); });
}
int GetLoopStart(lua_State* L, OVSample* w, int, int results) {
    // The sample keeps loop points counted in single values over its channels, while scripts count
    // frames. A stored 200 in a stereo sample is frame 100.
    return PushSampleValue(L, w, results, [](const Sample& s) { return s.GetLoopStart() / uint32_t(s.GetChannels()); });
}
int GetLoopEnd(lua_State* L, OVSample* w, int, int results) {
    return PushSampleValue(L, w, results, [](const Sample& s) { return s.GetLoopEnd() / uint32_t(s.GetChannels()); });
}

// Reads one number; the sample when it lies in [low, high], else null with the warning.
Sample* RangedSampleArgument(lua_State* L, OVSample* w, int arg, int32_t low, int32_t high, const char* warning,
                             int32_t* value) {
    *value = GetArgInt(L, arg);
    // The number is stored through value before this test, so it is set even when null is
    // returned. Callers use it only with a non-null sample.
    Sample* s = LiveSample(L, w);
    if (!s) return nullptr;
    if (*value < low || *value > high) {
        // The text goes through "%s" so that a percent sign in it would not be read as a format.
        ScriptWarning(L, "%s", warning);
        return nullptr;
    }
    return s;
}

int SetVolume(lua_State* L, OVSample* w, int arg, int results) {
    int32_t v = 0;
    if (Sample* s = RangedSampleArgument(L, w, arg, 0, kSampleVolumeMax, "Volume parameter out of range", &v)) {
        // The range given to RangedSampleArgument is what makes the narrowing cast here, and in
        // the three setters after it, keep the value.
        s->SetVolume(uint8_t(v));
    }
    return results;
}
int SetPanning(lua_State* L, OVSample* w, int arg, int results) {
    int32_t v = 0;
    if (Sample* s = RangedSampleArgument(L, w, arg, 0, kPanningMax, "Panning parameter out of range", &v)) s->SetPanning(uint8_t(v));
    return results;
}
int SetFineTune(lua_State* L, OVSample* w, int arg, int results) {
    int32_t v = 0;
    // The limits are exactly those of int8_t.
    if (Sample* s = RangedSampleArgument(L, w, arg, -128, 127, "FineTune parameter out of range", &v)) s->SetFineTune(int8_t(v));
    return results;
}
int SetToneRel(lua_State* L, OVSample* w, int arg, int results) {
    int32_t v = 0;
    if (Sample* s = RangedSampleArgument(L, w, arg, kToneRelMin, kToneRelMax, "ToneRel parameter out of range", &v)) {
        s->SetRelativeNote(int8_t(v));
    }
    return results;
}

int SetLoopType(lua_State* L, OVSample* w, int arg, int results) {
    const int32_t type = GetArgInt(L, arg);
    Sample* s = LiveSample(L, w);
    // An unknown type is ignored without a warning, and the earlier type stays.
    if (!s || type < 0 || type > kLoopTypeMax) return results;
    // Stored as given, before or after the points: a loop that is still empty
    // plays as none (the voice's rule) and is kept for the points set next.
    s->SetLoopType(uint8_t(type));
    return results;
}

template <bool IsStart>
int SetLoopPoint(lua_State* L, OVSample* w, int arg, int results) {
    const int32_t frame = GetArgInt(L, arg);
    Sample* s = LiveSample(L, w);
    if (!s) return results;
    const uint32_t channels = uint32_t(s->GetChannels());
    // The length counts values over the channels: 1000 values in stereo are 500 frames.
    const int64_t frames = int64_t(s->GetLength() / channels);
    // An empty sample has no frames, so every point is refused until data has been set. The limit
    // also keeps the multiplication below within the sample's length, so it can't overflow.
    if (frame < 0 || frame >= frames) {
        ScriptWarning(L, IsStart ? "Loop Start value of of range" : "Loop End value of of range");
        return results;
    }
    const uint32_t value = uint32_t(frame) * channels;
    if (IsStart) {
        s->SetLoopStart(value);
        // Start may not pass end, so the point just set wins and the other follows it. In stereo,
        // frame 300 is stored as 600; if the end was 400 it becomes 600 too, and the loop is empty
        // until a later end is set.
        if (value > s->GetLoopEnd()) {
            s->SetLoopEnd(value);
            ScriptWarning(L, "Loop Start bigger than loop end, changing loop End");
        }
    } else {
        s->SetLoopEnd(value);
        // The mirror of the case above: an end set before the start pulls the start down to it.
        if (value < s->GetLoopStart()) {
            s->SetLoopStart(value);
            ScriptWarning(L, "Loop End lower than loop start, changing loop Start");
        }
    }
    return results;
}

using I = InstrumentClass;
const ScriptMethod InstrumentClass::kMethods[] = {
    {"Help", ScriptHelp<I>},
    {"GetType", ScriptGetType<I>},
    {"GetName", ScriptThunk<I, InstrGetName>},
    {"SetName", ScriptThunk<I, InstrSetName>},
    {"ExistSample", ScriptThunk<I, ExistSample>},
    {"GetSample", ScriptThunk<I, GetSample>},
    {"SetSample", ScriptThunk<I, SetSample>},
    {"GetKeybSampleNum", ScriptThunk<I, GetKeybSampleNum>},
    {"SetKeybSampleNum", ScriptThunk<I, SetKeybSampleNum>},
    {"GetFadeOut", ScriptThunk<I, GetFadeOut>},
    {"SetFadeOut", ScriptThunk<I, SetFadeOut>},
    {nullptr, nullptr},
};

using S = SampleClass;
const ScriptMethod SampleClass::kMethods[] = {
    {"Help", ScriptHelp<S>},
    {"GetType", ScriptGetType<S>},
    {"GetName", ScriptThunk<S, SampleGetName>},
    {"SetName", ScriptThunk<S, SampleSetName>},
    {"SetData", ScriptThunk<S, SetData>},
    {"GetVolume", ScriptThunk<S, GetVolume>},
    {"SetVolume", ScriptThunk<S, SetVolume>},
    {"GetPanning", ScriptThunk<S, GetPanning>},
    {"SetPanning", ScriptThunk<S, SetPanning>},
    {"GetFineTune", ScriptThunk<S, GetFineTune>},
    {"SetFineTune", ScriptThunk<S, SetFineTune>},
    {"GetToneRel", ScriptThunk<S, GetToneRel>},
    {"SetToneRel", ScriptThunk<S, SetToneRel>},
    {"GetLoopType", ScriptThunk<S, GetLoopType>},
    {"SetLoopType", ScriptThunk<S, SetLoopType>},
    {"GetLoopStart", ScriptThunk<S, GetLoopStart>},
    {"SetLoopStart", ScriptThunk<S, SetLoopPoint<true>>},
    {"GetLoopEnd", ScriptThunk<S, GetLoopEnd>},
    {"SetLoopEnd", ScriptThunk<S, SetLoopPoint<false>>},
    {nullptr, nullptr},
};

}  // namespace

OVInstrument::OVInstrument(Instrument* instrument)
    : OVObject(&kOVInstrumentType), m_instrument(instrument), m_owns(true) {}

OVInstrument::OVInstrument(OVSong* song, int slot, Instrument* instrument)
    : OVObject(&kOVInstrumentType), m_song(song), m_slot(slot), m_instrument(instrument), m_owns(false) {
    // The reference keeps the song's wrapper alive, not the song itself. Get needs that wrapper to
    // ask whether the song still exists.
    m_song->AddRef();
}

OVInstrument::~OVInstrument() {
    // An instrument that a song has taken is left for the song to free.
    if (m_owns) delete m_instrument;
    if (m_song) m_song->Release();
}

Instrument* OVInstrument::Get() const {
    if (m_owns) return m_instrument;
    Song* song = m_song ? m_song->Get() : nullptr;
    // The stored pointer may refer to a freed instrument, so it is only compared with the slot's
    // content, and is returned only when they match.
    return song && song->GetInstrument(m_slot) == m_instrument ? m_instrument : nullptr;
}

void OVInstrument::MovedTo(OVSong* song, int slot) {
    // The new reference is taken before the old one is released. If both are the same song
    // wrapper, the other order could destroy it in between.
    song->AddRef();
    if (m_song) m_song->Release();
    m_song = song;
    m_slot = slot;
    // From here on the destructor leaves the instrument alone, so the song must already hold it
    // when this is called.
    m_owns = false;
}

OVInstrument* OVInstrument::Check(lua_State* L, int n) { return InstrumentClass::Check(L, n); }

OVSample::OVSample(Sample* sample) : OVObject(&kOVSampleType), m_sample(sample), m_owns(true) {}

OVSample::OVSample(OVInstrument* instrument, int slot, Sample* sample)
    : OVObject(&kOVSampleType), m_instrument(instrument), m_slot(slot), m_sample(sample), m_owns(false) {
    // Keeps the instrument's wrapper alive while this one exists. If that wrapper owns its
    // instrument, the instrument therefore can't be freed with it while the script still holds the
    // sample.
    m_instrument->AddRef();
}

OVSample::~OVSample() {
    if (m_owns) delete m_sample;
    if (m_instrument) m_instrument->Release();
}

Sample* OVSample::Get() const {
    if (m_owns) return m_sample;
    // The lookup goes link by link: the instrument's wrapper asks its song, then the slot is
    // compared. If the song is gone, a sample in one of its instruments reads as gone too.
    Instrument* instrument = m_instrument ? m_instrument->Get() : nullptr;
    return instrument && instrument->GetSample(m_slot) == m_sample ? m_sample : nullptr;
}

void OVSample::MovedTo(OVInstrument* instrument, int slot) {
    // Taken before the release below, in case both are the same wrapper.
    instrument->AddRef();
    if (m_instrument) m_instrument->Release();
    m_instrument = instrument;
    m_slot = slot;
    m_owns = false;
}

OVSample* OVSample::Check(lua_State* L, int n) { return SampleClass::Check(L, n); }

// The creation functions named in these two definitions make objects owned by their wrappers.
// Wrappers that don't own their object come from lookups such as GetSample.
const ScriptClassDef kOVInstrumentClass{"OVInstrument", InstrumentClass::kMethods, NewInstrument, ReleaseScriptObject};
const ScriptClassDef kOVSampleClass{"OVSample", SampleClass::kMethods, NewSample, ReleaseScriptObject};
