#include "engine/files/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/FileStream.h"
#include "platform/fs/Fs.h"

namespace {

constexpr char kTempMark[] = ".saving-";
// Enough of the name for the temporary name to stay within a file name's length.
constexpr size_t kTempNameChars = 200;

// The temporary names of a file start with this, then the writer's process id.
std::string TempPrefix(const std::string& name) { return "." + name.substr(0, kTempNameChars) + kTempMark; }

bool AllDigits(const std::string& s, size_t from) {
    if (from >= s.size()) return false;
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Removes the temporary files of the name left by processes that are gone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = TempPrefix(name);
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        if (entry.compare(0, prefix.size(), prefix) != 0 || !AllDigits(entry, prefix.size())) continue;
        const long pid = std::strtol(entry.c_str() + prefix.size(), nullptr, 10);
        if (pid <= 0 || pid > INT_MAX || pid == long(getpid())) continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        unlink((folder + entry).c_str());
    }
    closedir(d);
}

// After a rename the folder's entry is only as safe as the folder itself.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The temporary file's stream: closing it first has the system put its bytes
// on the disk, whoever closes it (a writer that closes its stream, or Commit).
class SyncedFileStream : public FileStream {
public:
    int Close() override {
        const bool synced = !IsOpen() || Sync() == 0;
        const int closed = FileStream::Close();
        return synced ? closed : -1;
    }
};

}  // namespace

bool ReplaceFile::IsTemporaryName(const std::string& name) {
    const size_t mark = name.rfind(kTempMark);
    return !name.empty() && name[0] == '.' && mark != std::string::npos && mark > 1 &&
           AllDigits(name, mark + sizeof kTempMark - 1);
}

void ReplaceFile::NoteError(int code) {
    if (m_error == 0) m_error = code;
}

int ReplaceFile::Error() const {
    if (m_error != 0) return m_error;
    return m_pStream ? m_pStream->ErrorCode() : 0;
}

FileStream* ReplaceFile::Open(const char* path) {
    Abort();
    m_error = 0;
    if (!path || !*path) {
        NoteError(ENOENT);
        return nullptr;
    }
    m_path = plat::ToForwardSlashes(path);
    // A link stays a link: the file it names is the one replaced.
    struct stat st;
    if (lstat(m_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(m_path.c_str(), nullptr)) {
            m_path = real;
            std::free(real);
        }
    }
    const bool exists = stat(m_path.c_str(), &st) == 0;
    std::string target = m_path;
    if (!exists || S_ISREG(st.st_mode)) {
        const size_t cut = m_path.find_last_of('/');
        const std::string folder = cut == std::string::npos ? std::string() : m_path.substr(0, cut + 1);
        const std::string name = cut == std::string::npos ? m_path : m_path.substr(cut + 1);
        RemoveStaleTemporaries(folder, name);
        m_temp = folder + TempPrefix(name) + std::to_string(long(getpid()));
        target = m_temp;
    }
    FileStream* stream = m_temp.empty() ? new FileStream : new SyncedFileStream;
    if (!stream->Open(target.c_str(), "wb")) {
        NoteError(stream->ErrorCode());
        delete stream;
        m_temp.clear();
        return nullptr;
    }
    m_pStream = stream;
    if (exists && !m_temp.empty()) chmod(m_temp.c_str(), st.st_mode & 07777);
    return m_pStream;
}

bool ReplaceFile::Commit() {
    if (!m_pStream) return false;
    bool ok = m_pStream->Close() == 0 && !m_pStream->HasWriteError();
    if (!ok) NoteError(m_pStream->ErrorCode());
    delete m_pStream;
    m_pStream = nullptr;
    if (!m_temp.empty()) {
        if (ok && std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
            NoteError(errno);
            ok = false;
        }
        if (!ok) std::remove(m_temp.c_str());
        if (ok) {
            const size_t cut = m_path.find_last_of('/');
            SyncFolder(cut == std::string::npos ? std::string() : m_path.substr(0, cut + 1));
        }
        m_temp.clear();
    }
    return ok;
}

bool ReplaceFile::Finish(bool complete) {
    if (complete) return Commit();
    Abort();
    return false;
}

void ReplaceFile::Abort() {
    if (m_pStream) {
        NoteError(m_pStream->ErrorCode());
        delete m_pStream;   // closed unsynced: its bytes are thrown away
        m_pStream = nullptr;
    }
    if (!m_temp.empty()) {
        std::remove(m_temp.c_str());
        m_temp.clear();
    }
}

std::string SaveFailure::Message() const {
    std::string text = "Can't save " + file;
    if (error != 0) text += std::string(": ") + std::strerror(error);
    return text;
}
