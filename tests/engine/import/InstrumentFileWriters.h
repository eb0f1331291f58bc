/*
 * Builds instrument files in memory from plain structs and runs them through an importer. Each
 * builder serialises its innermost parts first and wraps them in chunks on the way out, so that
 * the enclosing sizes come from finished bodies. Defaults describe an ordinary file, while the
 * switches, extra chunks, declared sizes and the edit hook let a test bend one detail. The
 * resulting bytes go to a temporary file, which the importer probes and loads by path, and the
 * result keeps the instrument together with the messages.
 */
#pragma once
// Small writers of XI instruments, AKP programs and SoundFont 2 banks for
// hand-built test fixtures, and loading them through an importer by path.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/Instrument.h"
#include "engine/import/Importers.h"
#include "tests/engine/import/ImportTestUtil.h"
#include "tests/engine/import/ModuleWriters.h"

namespace instwrite {

using modwrite::Append;
using modwrite::ByteVec;
using modwrite::RiffChunk;
using rivtest::Bytes;

// An XI file holding the instrument as an XM module would store it.
inline ByteVec Xi(const modwrite::XmInstrument& ins, const std::string& id = "Extended Instrument: ") {
    // The instrument is cut out of a one-instrument XM module, so the XM writer stays the single
    // place that lays out its fields.
    modwrite::XmModule module;
    modwrite::XmInstrument copy = ins;
    // Fixes where the header ends: the offsets below rely on 33 leading bytes plus the 230 copied
    // ones making exactly 263.
    copy.headerSize = 263;
    module.instruments.push_back(copy);
    ByteVec xm = module.Build().vec();
    // Holds only while nothing, such as a pattern, lies between the module header and the
    // instrument.
    const size_t at = 60 + module.headerSize;  // the instrument's first byte
    const size_t body = at + 4 + 22 + 1 + 2 + 4;  // after its header size, name, type, count, sample header size
    Bytes b;
    b.str(id, 21).str(ins.name, 22).u8(0x1A).str("test writer", 20).u16(0x0102);
    b.raw(&xm[body], 230);
    // A declared count of zero or more replaces the real one, so a test can make the count
    // disagree with the samples that follow.
    b.u16(ins.declaredSamples >= 0 ? uint32_t(ins.declaredSamples) : uint32_t(ins.samples.size()));
    // Everything from byte 263 of the instrument to the end of the module: its sample headers and
    // sample data.
    b.raw(&xm[at + 263], xm.size() - (at + 263));
    return b.vec();
}

// AKP programs.
struct AkpZone {
    std::string name;
    uint8_t lowVelocity = 0, highVelocity = 127;
    int8_t fineTune = 0, semitone = 0, pan = 0;
    uint8_t mode = 0, tracking = 1;

    // The zone body is 46 bytes: 2 + 20 + 12 for the name part, 6 for velocities, tuning and pan,
    // 4 for mode to tracking, and 2 of fill. Signed values are cast to uint8_t to keep their bit
    // pattern.
    ByteVec Bytes46() const {
        Bytes b;
        b.u8(0).u8(uint32_t(name.size())).str(name, 20).fill('X', 12);  // no terminator after a full name
        b.u8(lowVelocity).u8(highVelocity).u8(uint8_t(fineTune)).u8(uint8_t(semitone)).u8(0).u8(uint8_t(pan));
        b.u8(mode).u8(0).u8(0).u8(tracking).fill(0, 2);
        return b.vec();
    }
};

struct AkpKeyGroup {
    bool withLocation = true;
    int8_t lowNote = 0, highNote = 127, semitone = 0, fineTune = 0;
    bool withEnvelope = true;
    uint8_t attack = 0, decay = 0, release = 0;
    std::vector<AkpZone> zones;
    std::vector<ByteVec> before;  // extra sub-chunks written first
    int declaredSize = -1;        // the kgrp size when not -1

    ByteVec Build() const {
        Bytes body;
        for (const ByteVec& c : before) Append(body, c);
        if (withLocation) {
            Bytes loc;
            // With the fill after it this makes a 16-byte body, the notes at offsets 4 and 5 and
            // the tuning at 6 and 7.
            loc.fill(0, 4).u8(uint8_t(lowNote)).u8(uint8_t(highNote)).u8(uint8_t(semitone)).u8(uint8_t(fineTune));
            loc.fill(0, 8);
            Append(body, RiffChunk("kloc", loc.vec()));
        }
        if (withEnvelope) {
            Bytes env;
            // An 18-byte body: attack at offset 1, decay at 3, release at 4.
            env.u8(1).u8(attack).u8(0).u8(decay).u8(release).fill(0, 13);
            Append(body, RiffChunk("env ", env.vec()));
        }
        for (const AkpZone& z : zones) Append(body, RiffChunk("zone", z.Bytes46()));
        return RiffChunk("kgrp", body.vec(), declaredSize);
    }
};

struct AkpProgram {
    std::vector<AkpKeyGroup> groups;
    std::vector<ByteVec> before;  // chunks before the key groups
    std::string form = "APRG";

    ByteVec Build() const {
        Bytes body;
        body.str(form, 4);
        Append(body, RiffChunk("prg ", ByteVec(6, 0)));
        for (const ByteVec& c : before) Append(body, c);
        for (const AkpKeyGroup& g : groups) Append(body, g.Build());
        Bytes b;
        // The RIFF size counts the form type and all chunks but not these 8 header bytes, so it is
        // taken once the body is complete.
        b.raw("RIFF", 4).u32(uint32_t(body.size()));
        Append(b, body.vec());
        return b.vec();
    }
};

// A mono 16-bit WAV file, with a unity note and loop when given.
inline ByteVec WavFile(uint32_t rate, std::vector<int16_t> values, uint32_t unity = 60,
                       std::vector<std::pair<uint32_t, uint32_t>> loops = {}, uint16_t channels = 1) {
    // The values are written in the order given. The channel count changes just the format chunk,
    // so for two channels the caller must pass interleaved values.
    Bytes pcm;
    for (int16_t v : values) pcm.u16(uint16_t(v));
    // The smpl chunk is written even when there are no loops, since it also carries the unity
    // note.
    return modwrite::Wav({RiffChunk("fmt ", modwrite::FmtBody(1, channels, rate, 16)), RiffChunk("data", pcm.vec()),
                          RiffChunk("smpl", modwrite::SmplBody(unity, loops))});
}

// SoundFont 2 banks.
namespace gen {
constexpr uint16_t kDelayVolEnv = 33, kAttackVolEnv = 34, kHoldVolEnv = 35, kSustainVolEnv = 37,
                   kReleaseVolEnv = 38, kInstrument = 41, kKeyRange = 43, kVelRange = 44, kCoarseTune = 51,
                   kSampleId = 53, kSampleModes = 54, kScaleTuning = 56, kPan = 17;
}

struct Sf2Gen {
    uint16_t oper;
    uint16_t amount;
};
// Low bound in the low byte, high bound in the high byte: Range(36, 60) gives 0x3C24.
inline uint16_t Range(int low, int high) { return uint16_t(low | (high << 8)); }
// Keeps a negative amount as its 16-bit two's complement: Amount(-100) gives 0xFF9C.
inline uint16_t Amount(int v) { return uint16_t(int16_t(v)); }

using Sf2Zone = std::vector<Sf2Gen>;

// Positions count sample values from the start of the whole pool, not bytes and not from the
// sample's own start.
struct Sf2SampleHeader {
    std::string name;
    uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, rate = 44100;
    uint8_t rootKey = 60;
    int8_t correction = 0;
    uint16_t link = 0, type = 1;
};

struct Sf2Bank {
    std::string name = "test bank";
    bool withName = true;
    std::vector<int16_t> pool;
    std::vector<Sf2Zone> presetZones;  // of one preset
    std::vector<std::vector<Sf2Zone>> instruments;
    std::vector<Sf2SampleHeader> samples;
    bool withPresetData = true;
    bool sampleDataLast = false;
    // Changes a pdta sub-chunk's body (by id) before it is written.
    std::function<void(const std::string&, ByteVec&)> edit;

    // Appends a sample of values to the pool and its header, zero values after it.
    Sf2SampleHeader& AddSample(const std::string& sampleName, const std::vector<int16_t>& values) {
        // The end is exclusive: a first sample of 100 values spans 0 to 100, and the next starts
        // at 146 after the 46 zeros. The loop points stay 0 for the caller to set through the
        // returned reference, which a later AddSample can invalidate when the vector grows.
        Sf2SampleHeader h;
        h.name = sampleName;
        h.start = uint32_t(pool.size());
        pool.insert(pool.end(), values.begin(), values.end());
        h.end = uint32_t(pool.size());
        pool.insert(pool.end(), 46, 0);
        samples.push_back(h);
        return samples.back();
    }

    // The body is taken by value, so the hook changes a copy, and the chunk is wrapped after the
    // edit. The check is needed because calling an empty std::function throws.
    ByteVec Chunk(const std::string& id, ByteVec body) const {
        if (edit) edit(id, body);
        return RiffChunk(id.c_str(), body);
    }

    static ByteVec List(const char* type, const std::vector<ByteVec>& chunks) {
        Bytes body;
        body.str(type, 4);
        for (const ByteVec& c : chunks) Append(body, c);
        return RiffChunk("LIST", body.vec());
    }

    static void Gens(Bytes& b, const std::vector<Sf2Zone>& zones) {
        for (const Sf2Zone& z : zones) {
            for (const Sf2Gen& g : z) b.u16(g.oper).u16(g.amount);
        }
    }

    // Each bag stores the index of its first generator, taken before its own are added: zones of 2
    // and 3 generators write 0 and 2 and leave gens at 5. The counters belong to the caller so
    // that they can run on over several instruments. The modulator index stays 0.
    static void Bags(Bytes& b, const std::vector<Sf2Zone>& zones, uint32_t& gens, uint32_t& bags) {
        for (const Sf2Zone& z : zones) {
            b.u16(gens).u16(0);
            gens += uint32_t(z.size());
            ++bags;
        }
    }

    ByteVec Build() const {
        std::vector<ByteVec> info{RiffChunk("ifil", Bytes().u16(2).u16(1).vec())};
        if (withName) {
            // Rounds to an even length that leaves room for at least one NUL: 9 characters take 10
            // bytes, and 8 also take 10.
            info.push_back(RiffChunk("INAM", Bytes().str(name, (name.size() + 2) & ~size_t(1)).vec()));
        }
        Bytes smpl;
        for (int16_t v : pool) smpl.u16(uint16_t(v));
        ByteVec sdta = List("sdta", {RiffChunk("smpl", smpl.vec())});

        uint32_t gens = 0, bags = 0;
        Bytes phdr, pbag, pgen;
        phdr.str("preset", 20).u16(0).u16(0).u16(0).u32(0).u32(0).u32(0);
        Bags(pbag, presetZones, gens, bags);
        Gens(pgen, presetZones);
        // A preset's zones end where the next record's bag index begins, so this closing record
        // carries the bag count. The closing bag bounds the last zone's generators in the same
        // way.
        phdr.str("EOP", 20).u16(0).u16(0).u16(uint32_t(bags)).u32(0).u32(0).u32(0);
        pbag.u16(gens).u16(0);
        pgen.u16(0).u16(0);

        // The instrument tables have their own bags and generators, so their indexes start again
        // from zero.
        gens = 0;
        bags = 0;
        Bytes inst, ibag, igen;
        for (size_t i = 0; i < instruments.size(); ++i) {
            // The bag index must be written before Bags moves it past this instrument's zones.
            inst.str("instrument " + std::to_string(i), 20).u16(bags);
            Bags(ibag, instruments[i], gens, bags);
            Gens(igen, instruments[i]);
        }
        inst.str("EOI", 20).u16(bags);
        ibag.u16(gens).u16(0);
        igen.u16(0).u16(0);

        Bytes shdr;
        for (const Sf2SampleHeader& s : samples) {
            shdr.str(s.name, 20).u32(s.start).u32(s.end).u32(s.loopStart).u32(s.loopEnd).u32(s.rate);
            shdr.u8(s.rootKey).u8(uint8_t(s.correction)).u16(s.link).u16(s.type);
        }
        // The closing header is 46 bytes, the same as each record above.
        shdr.str("EOS", 20).fill(0, 26);

        // The two modulator tables hold a single zero record of 10 bytes. The braces evaluate in
        // order, so the edit hook sees the sub-chunks in file order, even when pdta is left out
        // below.
        ByteVec pdta = List("pdta", {Chunk("phdr", phdr.vec()), Chunk("pbag", pbag.vec()),
                                     Chunk("pmod", ByteVec(10, 0)), Chunk("pgen", pgen.vec()),
                                     Chunk("inst", inst.vec()), Chunk("ibag", ibag.vec()),
                                     Chunk("imod", ByteVec(10, 0)), Chunk("igen", igen.vec()),
                                     Chunk("shdr", shdr.vec())});
        Bytes body;
        body.str("sfbk", 4);
        Append(body, List("INFO", info));
        if (!sampleDataLast) Append(body, sdta);
        if (withPresetData) Append(body, pdta);
        if (sampleDataLast) Append(body, sdta);
        Bytes b;
        b.raw("RIFF", 4).u32(uint32_t(body.size()));
        Append(b, body.vec());
        return b.vec();
    }
};

// What an importer gave for a file written to disk.
struct LoadedInstrument {
    bool probed = false;
    std::unique_ptr<Instrument> instrument;
    LoadContext context;

    // Gives null when the load failed, so a test must check instrument before using the arrow.
    Instrument* operator->() const { return instrument.get(); }
    bool HasMessage(const std::string& part) const { return importtest::HasMessage(context, part); }
};

// Probes and loads path through the importer, its messages into the context.
template <class Importer>
std::unique_ptr<LoadedInstrument> LoadPath(const std::string& path) {
    auto out = std::make_unique<LoadedInstrument>();
    Importer importer;
    // The importer reports into the context inside the result, so the messages remain after the
    // importer is gone.
    importer.SetLoadContext(&out->context);
    out->probed = importer.Probe(path.c_str());
    // Load runs even when Probe declined. The answer is just recorded, which lets a test look at
    // both outcomes for the same file.
    out->instrument.reset(importer.Load(path.c_str()));
    return out;
}

// Writes the bytes to a fresh folder and loads them.
template <class Importer>
std::unique_ptr<LoadedInstrument> LoadBytes(const ByteVec& bytes, const char* name = "in.bin") {
    // The folder object lives until the return, so the file is still there while the importer
    // reads it.
    rivtest::TempDir dir;
    return LoadPath<Importer>(importtest::WriteTemp(dir, bytes, name));
}

// Keys 0..127 whose zone list for the velocity plays slot; -1 when no zone.
inline int ZoneSample(const Instrument& ins, int key, int velocity = 64) {
    return ins.GetZoneSample(key, 0, velocity);
}

}  // namespace instwrite
