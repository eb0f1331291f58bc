#pragma once
// Songs as the bytes of a host chunk: made and read back with the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MemoryStreams.h"
#include "engine/files/SongReader.h"
#include "engine/files/SongSaver.h"
#include "engine/model/Song.h"

namespace vstitest {

// A native song file in memory.
inline std::vector<uint8_t> SongBytes(const char* title, uint32_t bpm) {
    Song song;
    song.SetTitle(title);
    song.SetBpm(bpm);
    MemoryWriteStream out;
    SongSaver saver;
    EXPECT_EQ(saver.Save(&out, kSaveNative, &song, nullptr), 0);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.ByteSize());
}

struct ReadBack {
    bool loaded = false;
    std::string title;
    uint32_t bpm = 0;
};

inline ReadBack ReadSong(const std::vector<uint8_t>& bytes) {
    auto* in = new MemoryReadStream(bytes.data(), bytes.size());
    SongReader reader;
    LoadContext context;
    Song* song = reader.Load(in, &context);
    delete in;
    ReadBack r;
    if (song) {
        r.loaded = true;
        r.title = song->GetTitle();
        r.bpm = song->GetBpm();
        delete song;
    }
    return r;
}

}  // namespace vstitest
