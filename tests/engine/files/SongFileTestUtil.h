#pragma once
// Shared pieces of the song file tests: a chunk builder for hand-made files,
// stand-in effect and synth plug-ins, and save/load helpers over temporary files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/files/SongReader.h"
#include "engine/files/SongWriter.h"
#include "engine/model/PluginLinks.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "support/TestSupport.h"

namespace songtest {

using rivtest::Bytes;

// Builds chunk trees: Begin writes an id and a length placeholder, End patches it.
class ChunkBuilder {
public:
    ChunkBuilder& Begin(uint32_t id) {
        b.u32(id);
        m_open.push_back(b.size());
        b.u32(0);
        return *this;
    }
    ChunkBuilder& BeginSmall(uint16_t id) {
        b.u16(id);
        m_openSmall.push_back(b.size());
        b.u16(0);
        return *this;
    }
    ChunkBuilder& End() {
        size_t at = m_open.back();
        m_open.pop_back();
        b.patch32(at, uint32_t(b.size() - at - 4));
        return *this;
    }
    ChunkBuilder& EndSmall() {
        size_t at = m_openSmall.back();
        m_openSmall.pop_back();
        uint32_t len = uint32_t(b.size() - at - 2);
        b.vec()[at] = uint8_t(len);
        b.vec()[at + 1] = uint8_t(len >> 8);
        return *this;
    }
    ChunkBuilder& EndChunk() {
        b.u32(0xFFFF0001u).u32(0);
        return *this;
    }
    ChunkBuilder& Str(const std::string& s) {
        b.raw(s.data(), s.size()).u8(0);
        return *this;
    }
    ChunkBuilder& F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        b.u32(bits);
        return *this;
    }
    // The header chunk as the writer makes it.
    ChunkBuilder& Header(uint32_t format = 7600) {
        b.u32(0xFFFE0001u).u32(9).raw("DARE3", 5).u32(format);
        return *this;
    }

    Bytes b;

private:
    std::vector<size_t> m_open;
    std::vector<size_t> m_openSmall;
};

// Plug-in stand-ins: a path, a name and N parameters behind the engine's base classes.
template <class Base, int N>
class FakePlugin : public Base {
public:
    static constexpr int kParams = N;
    explicit FakePlugin(const char* path) : m_path(path) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    const char* GetPath() override { return m_path.c_str(); }
    const char* GetName() override { return m_name.c_str(); }
    void SetName(const char* n) override { m_name = n; }
    int32_t GetNumParams() override { return kParams; }
    void SetParameter(int32_t i, float v) override {
        if (i >= 0 && i < kParams) params[i] = v;
    }
    float GetParameter(int32_t i) override { return i >= 0 && i < kParams ? params[i] : 0.0f; }

    std::string m_path;
    std::string m_name;
    float params[kParams] = {};
};

class FakeEffect : public FakePlugin<MultiFx, 4> {
public:
    using FakePlugin::FakePlugin;
    int32_t Unload() override { return 0; }
    static MultiFx* Create(const char* path, int32_t) { return new FakeEffect(path); }
};

class FakeSynth : public FakePlugin<Synth, 3> {
public:
    using FakePlugin::FakePlugin;
    static Synth* Create(const char* path, int) { return new FakeSynth(path); }
};

// A temporary folder holding plug-in files "fx.so" and "synth.so", the fakes
// registered for the test, and helpers to save and load through files.
class SongFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        PluginLinks links = GetDefaultPluginLinks();
        links.createSynth = &FakeSynth::Create;
        SetPluginLinks(links);
        rivtest::WriteFileBytes(dir.file("fx.so"), {0});
        rivtest::WriteFileBytes(dir.file("synth.so"), {0});
    }
    void TearDown() override { SetPluginLinks(GetDefaultPluginLinks()); }

    SongPluginSetup Setup() const {
        SongPluginSetup s;
        s.sampleRate = 44100;
        s.synthFolders = {dir.path()};
        s.createEffect = &FakeEffect::Create;
        return s;
    }

    // Saves with the native writer into a file; returns the writer's result.
    int SaveSong(const Song& song, const std::string& path, bool compress = false) {
        FileStream* s = FileOpen(path.c_str(), "wb");
        EXPECT_NE(s, nullptr);
        if (!s) return -1;
        uint8_t option = compress ? 1 : 0;
        int r = SongWriter().Save(s, &song, &option);
        s->Close();
        delete s;
        return r;
    }
    std::vector<uint8_t> SaveBytes(const Song& song, bool compress = false) {
        std::string path = dir.file("bytes.ovm");
        SaveSong(song, path, compress);
        return rivtest::ReadFileBytes(path);
    }

    // Probes and loads a file the way the player does.
    std::unique_ptr<Song> LoadSong(const std::string& path, LoadContext* context = nullptr, bool* unknown = nullptr) {
        FileStream* s = FileOpen(path.c_str(), "rb");
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        SongReader reader(Setup());
        probed = reader.Probe(s);
        s->Seek(0, 0);
        LoadContext local;
        if (!context) {
            local.pluginFolder = dir.path();
            context = &local;
        }
        std::unique_ptr<Song> song(reader.Load(s, context));
        if (unknown) *unknown = reader.HasUnknownChunks();
        delete s;
        return song;
    }
    std::unique_ptr<Song> LoadBytes(const std::vector<uint8_t>& bytes, LoadContext* context = nullptr,
                                    bool* unknown = nullptr) {
        std::string path = dir.file("in.ovm");
        rivtest::WriteFileBytes(path, bytes);
        return LoadSong(path, context, unknown);
    }

    rivtest::TempDir dir;
    bool probed = false;
};

}  // namespace songtest

namespace songtest {

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}

// The bytes of the track record (small header included) of track in pattern
// number of a saved song; empty when not found.
inline std::vector<uint8_t> TrackRecord(const std::vector<uint8_t>& b, int number, int track) {
    size_t at = 0;
    while (at + 8 <= b.size()) {
        uint32_t id = Le32(b, at), len = Le32(b, at + 4);
        size_t body = at + 8;
        if (id == 0x00020001u) {
            size_t p = body + 1 + 256 + 2;
            while (p + 8 <= body + len) {
                uint32_t pid = Le32(b, p), plen = Le32(b, p + 4);
                if (pid == 0xFFFF0001u) break;
                size_t q = p + 8;
                if (b[q] == number) {
                    q += 3;
                    while (q + 4 <= p + 8 + plen) {
                        uint16_t sid = uint16_t(b[q] | b[q + 1] << 8), slen = uint16_t(b[q + 2] | b[q + 3] << 8);
                        if (sid == 0xFF01) break;
                        if (b[q + 4] == track) return {b.begin() + long(q), b.begin() + long(q + 4 + slen)};
                        q += 4 + slen;
                    }
                }
                p += 8 + plen;
            }
        }
        at = body + len;
    }
    return {};
}

// Offset of the first chunk with this id whose body starts with the u32 value; npos when none.
inline size_t FindChunk(const std::vector<uint8_t>& b, uint32_t id, uint32_t firstField) {
    for (size_t i = 0; i + 12 <= b.size(); ++i) {
        if (Le32(b, i) == id && Le32(b, i + 8) == firstField) return i;
    }
    return std::string::npos;
}

}  // namespace songtest
