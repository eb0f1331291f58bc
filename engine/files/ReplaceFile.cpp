#include "engine/files/ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "engine/core/FileStream.h"
#include "platform/fs/Fs.h"

FileStream* ReplaceFile::Open(const char* path) {
    Abort();
    if (!path || !*path) return nullptr;
    m_path = plat::ToForwardSlashes(path);
    struct stat st;
    bool exists = stat(m_path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        m_temp.clear();
        m_pStream = FileOpen(m_path.c_str(), "wb");
        return m_pStream;
    }
    size_t cut = m_path.find_last_of('/');
    std::string folder = cut == std::string::npos ? std::string() : m_path.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? m_path : m_path.substr(cut + 1);
    m_temp = folder + "." + name + ".saving-" + std::to_string(long(getpid()));
    m_pStream = FileOpen(m_temp.c_str(), "wb");
    if (!m_pStream) {
        m_temp.clear();
        return nullptr;
    }
    if (exists) chmod(m_temp.c_str(), st.st_mode & 07777);
    return m_pStream;
}

bool ReplaceFile::Commit() {
    if (!m_pStream) return false;
    m_pStream->Flush();
    bool ok = m_pStream->Close() == 0 && !m_pStream->HasWriteError();
    delete m_pStream;
    m_pStream = nullptr;
    if (!m_temp.empty()) {
        ok = ok && std::rename(m_temp.c_str(), m_path.c_str()) == 0;
        if (!ok) std::remove(m_temp.c_str());
        m_temp.clear();
    }
    return ok;
}

void ReplaceFile::Abort() {
    if (m_pStream) {
        m_pStream->Close();
        delete m_pStream;
        m_pStream = nullptr;
    }
    if (!m_temp.empty()) {
        std::remove(m_temp.c_str());
        m_temp.clear();
    }
}
