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
            // The files are named after the stream, without its extension.
            std::string base = stream->GetName();
            size_t slash = base.find_last_of("/\\");
            size_t dot = base.find_last_of('.');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
            stream->Close();
            if (!options || !options->player) {
                LogPrintf("save kind %i needs the player\n", kind);
                result = kSaveKindNotAvailable;
                break;
            }
            RenderOptions ro;
            ro.rate = options->renderRate;
            ro.bits = options->renderBits;
            ro.stems = options->separateFiles;
            RenderReport report;
            result = SongRenderer::Render(*options->player, base.c_str(), ro, &report) == 0 ? 0 : 1;
            if (!report.message.empty()) LogPrintf("%s\n", report.message.c_str());
            return result;
        }
        default: break;
    }
    // A close that fails means the last buffered bytes never reached the file.
    if (stream->Close() != 0 && result == 0) result = 1;
    if (result == 0 && stream->HasWriteError()) result = 1;
    return result;
}

int32_t SongSaver::SaveFile(const char* path, int kind, Song* song, const SongSaveOptions* options) {
    if (kind < kSaveNative || kind > kSaveRender || !path) return 1;
    if (kind == kSaveNative || kind == kSaveXm || kind == kSaveMod) {
        ReplaceFile file;
        FileStream* stream = file.Open(path);
        if (!stream) return 1;
        int32_t result = Save(stream, kind, song, options);
        if (result != 0) return result;
        return file.Commit() ? 0 : 1;
    }
    // The render names its files after the stream; closing needs no content.
    FileStream* stream = FileOpen(path, "wb");
    int32_t result = Save(stream, kind, song, options);
    delete stream;
    return result;
}
