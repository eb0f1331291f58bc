/*
 * Runs the load that the module formats share: Load makes the song, Read wraps the stream and
 * passes it to the format's ReadModule, then closes it and builds the comments on success. A
 * failure code or a lack of memory makes Load delete the partly filled song and return null.
 */
#include "engine/import/ModuleImporter.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/import/ByteReader.h"
#include "engine/model/Song.h"

void BuildInstrumentComments(Song* song) {
    std::string text;
    for (int i = 0; i < kSongInstruments; ++i) {
        Instrument* ins = song->GetInstrument(i);
        if (!ins) continue;
        text += ins->GetName();
        text += '\r';
    }
    // Names "Kick" and "Snare" give 11 characters with their carriage returns; one more is
    // allocated for the terminator.
    char* comments = new char[text.size() + 1];
    std::memcpy(comments, text.c_str(), text.size() + 1);
    song->SetComments(comments);
}

Song* ModuleImporter::Load(FileStream* stream, LoadContext* context) {
    m_pContext = context;
    m_pSong = new Song();
    int rc = 1;
    try {
        rc = Read(stream);
    } catch (const std::bad_alloc&) {
        if (m_pContext) m_pContext->AddMessage("%s: not enough memory to load the module", FormatName());
        // An exception from ReadModule skips the close in Read, so the stream is closed here.
        FileClose(stream);
        rc = 1;
    }
    Song* song = m_pSong;
    m_pSong = nullptr;
    m_pContext = nullptr;
    if (rc != 0) {
        delete song;
        return nullptr;
    }
    return song;
}

int ModuleImporter::Read(FileStream* stream) {
    if (!stream) {
        LogPrintf("\t- format not supported or corrupt file\n");
        return 1;
    }
    if (!m_pSong) m_pSong = new Song();
    ByteReader reader(stream);
    int rc = reader.IsValid() ? ReadModule(reader) : 1;
    FileClose(stream);
    if (rc == 0) BuildInstrumentComments(m_pSong);
    return rc;
}
