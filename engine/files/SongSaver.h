#pragma once
// The top of the save road: hands a song to the writer of a save kind.
#include <cstdint>
#include <string>
#include <vector>

class FileStream;
class Song;
class SndPlayer;
struct SaveFailure;

// The disk operations' options record.
struct SongSaveOptions {
    uint32_t compress = 0;       // 1: sample values as Ogg Vorbis (native kind)
    uint32_t renderRate = 44100;
    uint32_t renderBits = 16;
    uint8_t separateFiles = 0;
    SndPlayer* player = nullptr;  // the player whose current song the render plays (kind 6)
    // The internal-error backup (native kind): the library file of the plug-in
    // that faulted, whose records are marked (SongWriter::SetFaultedPlugin),
    // and whether it may still be asked for its parameters.
    const char* faultedPlugin = nullptr;
    bool askFaulted = true;
};

// Save kinds.
constexpr int kSaveNative = 2;
constexpr int kSaveXm = 3;
constexpr int kSaveMod = 4;
constexpr int kSaveCloseOnly = 5;
constexpr int kSaveRender = 6;

// Results besides 0 (success) and 1 (failure).
constexpr int32_t kSaveKindNotAvailable = 2;   // this build has no writer for the kind

class SongSaver {
public:
    // 0 on success, else the writer's non-zero result; 1 for a null stream or a
    // kind outside 2..6 (the stream then stays open). Every other kind closes the
    // stream (never deletes it). A write or close that fails gives 1.
    int32_t Save(FileStream* stream, int kind, Song* song, const SongSaveOptions* options);
    // Save into the named file. Songs and modules are written beside it and put in
    // place only when complete, so a failed save keeps the file that was there.
    // The render writes only its own files, named after the path without its
    // ending (the path itself is not touched), each whole or not at all.
    // *failure (when given) tells which file failed and why.
    int32_t SaveFile(const char* path, int kind, Song* song, const SongSaveOptions* options,
                     SaveFailure* failure = nullptr);
    // The files SaveFile with these arguments writes (the player's current song
    // for a render): the path itself, or the render's files named after it.
    static std::vector<std::string> FilesOf(const char* path, int kind, const SongSaveOptions* options);

private:
    // The render of kind 6 under the base name of path.
    int32_t Render(const std::string& path, const SongSaveOptions* options, SaveFailure* failure);

    FileStream* m_pStream = nullptr;
    Song* m_pSong = nullptr;
    const SongSaveOptions* m_pOptions = nullptr;
};
