/*
 * Routes a save request to the writer of its kind and folds the outcome into one result code. For
 * a path, SaveFile opens a replacement file, hands its stream to Save and lets the file take its
 * place only if Save succeeded. Save runs the writer, then closes the stream and counts close and
 * write errors as failure. Renders go from either entry to Render, which works from a base name
 * instead of a stream. FilesOf uses the same naming and option helpers as Render, so both ask the
 * renderer about the same files.
 */
#include "engine/files/SongSaver.h"

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/export/ModuleWriters.h"
#include "engine/export/SongRenderer.h"
#include "engine/files/ReplaceFile.h"
#include "engine/files/SongWriter.h"

#include <string>

int32_t SongSaver::Save(FileStream* stream, int kind, Song* song, const SongSaveOptions* options) {
    m_pStream = stream;
    m_pSong = song;
    m_pOptions = options;
    if (kind < kSaveNative || kind > kSaveRender) return 1;
    if (!stream) return 1;
    if (kind == kSaveCloseOnly) {
        stream->Close();
        return 0;
    }
    int32_t result = 1;
    switch (kind) {
        case kSaveNative: {
            uint8_t compress = options && options->compress ? 1 : 0;
            SongWriter writer;
            if (options && options->faultedPlugin) writer.SetFaultedPlugin(options->faultedPlugin, options->askFaulted);
            result = song ? writer.Save(stream, song, &compress) : 1;
            break;
        }
        case kSaveXm: {
            XmWriter writer;
            result = song && writer.Save(stream, song) == 0 ? 0 : 1;
            if (result) LogPrintf("XM export failed: %s\n", writer.Error().c_str());
            break;
        }
        case kSaveMod: {
            ModWriter writer;
            result = song && writer.Save(stream, song) == 0 ? 0 : 1;
            if (result) LogPrintf("MOD export failed: %s\n", writer.Error().c_str());
            break;
        }
        case kSaveRender: {
            // Copied before the close because only the name is needed from here on. Returning at
            // once keeps the shared close below from closing this stream again.
            const std::string name = stream->GetName();
            stream->Close();
            return Render(name, options, nullptr);
        }
        default: break;
    }
    // A close that fails means the last buffered bytes never reached the file.
    if (stream->Close() != 0 && result == 0) result = 1;
    // Asked after the close, so an error met while the last bytes were flushed counts too.
    if (result == 0 && stream->HasWriteError()) result = 1;
    return result;
}

namespace {

// A render's files are named after the path, without its extension.
std::string RenderBase(const std::string& path) {
    std::string base = path;
    // The dot must come after the last slash, or it belongs to a folder: "out/song.v2.xm" gives
    // "out/song.v2", while "my.dir/song" stays whole.
    size_t slash = base.find_last_of("/\\");
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base;
}

RenderOptions RenderOptionsOf(const SongSaveOptions& options) {
    RenderOptions ro;
    ro.rate = options.renderRate;
    ro.bits = options.renderBits;
    ro.stems = options.separateFiles;
    return ro;
}

}  // namespace

int32_t SongSaver::Render(const std::string& path, const SongSaveOptions* options, SaveFailure* failure) {
    const std::string base = RenderBase(path);
    if (!options || !options->player) {
        LogPrintf("save kind %i needs the player\n", kSaveRender);
        return kSaveKindNotAvailable;
    }
    const RenderOptions ro = RenderOptionsOf(*options);
    RenderReport report;
    // Squeezed to 0 or 1 so that a renderer error cannot be mistaken for kSaveKindNotAvailable,
    // which is 2.
    const int32_t result = SongRenderer::Render(*options->player, base.c_str(), ro, &report) == 0 ? 0 : 1;
    if (!report.message.empty()) LogPrintf("%s\n", report.message.c_str());
    // Without a failed file in the report, the caller's record keeps the path SaveFile put there.
    if (result != 0 && failure && !report.failedFile.empty()) {
        failure->file = report.failedFile;
        failure->error = report.error;
    }
    return result;
}

int32_t SongSaver::SaveFile(const char* path, int kind, Song* song, const SongSaveOptions* options,
                            SaveFailure* failure) {
    // Filled in before the first return, so even a rejected kind leaves the path in the record.
    if (failure) *failure = SaveFailure{path ? path : "", 0};
    if (kind < kSaveNative || kind > kSaveRender || !path) return 1;
    if (kind == kSaveRender) return Render(path, options, failure);
    ReplaceFile file;
    FileStream* stream = file.Open(path);
    int32_t result = stream ? Save(stream, kind, song, options) : 1;
    // The writers close the stream; a failed close is part of their result.
    if (!file.Finish(result == 0) && result == 0) result = 1;
    // Read after Finish, so an error while putting the file in place is included.
    if (failure) failure->error = file.Error();
    return result;
}

std::vector<std::string> SongSaver::FilesOf(const char* path, int kind, const SongSaveOptions* options) {
    if (!path || kind < kSaveNative || kind > kSaveRender) return {};
    if (kind != kSaveRender) return {path};
    std::vector<std::string> paths;
    if (!options || !options->player) return paths;
    for (const RenderFile& f : SongRenderer::Files(*options->player, RenderBase(path).c_str(), RenderOptionsOf(*options)))
        paths.push_back(f.path);
    return paths;
}
