/*
 * Wraps a stdio FILE with path handling, 64-bit positions and a record of the first write failure.
 * Open turns the name into a host path and swaps in the new FILE; the other methods do nothing
 * harmful when no file is open. Failed writes, flushes, syncs and closes pass through
 * NoteWriteError, so a caller can write a whole file and check once at the end. The free functions
 * forward to the virtual methods and accept a null stream.
 */
#include "engine/core/FileStream.h"

#include "platform/fs/Fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

constexpr size_t kPrintfBuffer = 4096;

// Formats into buf (kPrintfBuffer bytes); longer text is cut. The length, or -1.
int FormatText(char (&buf)[kPrintfBuffer], const char* format, va_list ap) {
    // vsnprintf returns the length the full text would have had: for 5000 characters the buffer
    // holds 4095 and a terminator, and 4095 is returned.
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    if (n < 0) return -1;
    return size_t(n) < sizeof buf ? n : int(sizeof buf - 1);
}

// Also true for "r+", which needs an existing file as well.
bool IsReadMode(const char* mode) { return mode && mode[0] == 'r'; }

// Text modes are binary here; readers accept CR LF and LF alike. Files are
// closed on exec: a program the process starts (a host's scanner, say) never
// holds them.
std::string HostMode(const char* mode) {
    std::string m;
    for (const char* p = mode; p && *p; ++p)
        if (*p != 't') m += *p;
    // The "e" is what requests close-on-exec, so "rt" becomes "re" and "wb" becomes "wbe".
    return m + "e";
}

}  // namespace

FileStream::FileStream() = default;

FileStream::~FileStream() {
    if (m_file) std::fclose(m_file);
}

bool FileStream::Open(const char* name, const char* mode) {
    if (!name || !mode) return false;
    // Stored before the checks, so GetName reports the name last tried even when Open fails.
    std::strncpy(m_name, name, kNameSize - 1);
    m_name[kNameSize - 1] = '\0';
    // 511 characters is the longest name that fits with its terminator; a cut name could open a
    // different file.
    if (std::strlen(name) >= kNameSize) {
        m_errorCode = ENAMETOOLONG;
        return false;
    }
    std::string path = plat::ToForwardSlashes(name);
    // Only reading looks for an existing file whose case differs; writing uses the name as given.
    if (IsReadMode(mode)) path = plat::ResolveCaseInsensitive(path);
    // On Linux fopen can open a directory for reading and only the later reads fail, so it is
    // refused here.
    if (plat::IsDirectory(path)) {
        m_errorCode = EISDIR;
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), HostMode(mode).c_str());
    if (!f) {
        m_errorCode = errno;
        return false;
    }
    // The previous file is closed only once the new one is open, so a failed Open leaves it in
    // use.
    if (m_file) std::fclose(m_file);
    m_file = f;
    m_writeError = false;
    m_errorCode = 0;
    return true;
}

int FileStream::Close() {
    if (!m_file) return 0;
    int r = std::fclose(m_file);
    m_file = nullptr;
    // fclose writes out what stdio still buffers, so a full disk may show up only here.
    if (r != 0) NoteWriteError(errno);
    return r;
}

void FileStream::NoteWriteError(int code) {
    // Keeps the first known reason: when a write fails with ENOSPC and the close then fails too,
    // ENOSPC stays. A code left by a failed Open is replaced, because m_writeError is still false
    // then.
    if (!m_writeError || m_errorCode == 0) m_errorCode = code;
    m_writeError = true;
}

size_t FileStream::Write(const void* buffer, size_t itemSize, size_t count) {
    if (!m_file || !buffer) return 0;
    size_t n = std::fwrite(buffer, itemSize, count, m_file);
    if (n != count) NoteWriteError(errno);
    return n;
}

size_t FileStream::Read(void* buffer, size_t itemSize, size_t count) {
    if (!m_file || !buffer) return 0;
    return std::fread(buffer, itemSize, count, m_file);
}

int FileStream::Seek(int32_t offset, int origin) { return Seek64(offset, origin); }

int FileStream::Seek64(int64_t offset, int origin) {
    if (!m_file) return 0;
    // An origin other than 1 or 2 counts as the start.
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return fseeko(m_file, off_t(offset), whence);
}

int FileStream::Flush() {
    if (!m_file) return 0;
    int r = std::fflush(m_file);
    if (r != 0) NoteWriteError(errno);
    return r;
}

int FileStream::Sync() {
    if (!m_file) return 0;
    // fsync covers only what the system already holds, so stdio's own buffer has to be flushed
    // first. Flush notes its own error.
    if (Flush() != 0) return -1;
    if (fsync(fileno(m_file)) == 0) return 0;
    NoteWriteError(errno);
    return -1;
}

int32_t FileStream::Tell() {
    int64_t p = Tell64();
    // Positions beyond 2 GiB - 1 are reported as INT32_MAX; Tell64 gives the real one.
    return p > INT32_MAX ? INT32_MAX : int32_t(p);
}

int64_t FileStream::Tell64() {
    if (!m_file) return 0;
    off_t p = ftello(m_file);
    return p < 0 ? 0 : int64_t(p);
}

int64_t FileStream::Size() {
    if (!m_file) return -1;
    struct stat st;
    if (fstat(fileno(m_file), &st) != 0) return -1;
    return int64_t(st.st_size);
}

int FileStream::WriteText(const char* text, size_t len) {
    if (!m_file) return 0;
    size_t n = std::fwrite(text, 1, len, m_file);
    if (n != len) NoteWriteError(errno);
    return int(n);
}

int FileStream::Printf(const char* format, ...) {
    if (!m_file || !format) return 0;
    char buf[kPrintfBuffer];
    va_list ap;
    va_start(ap, format);
    int n = FormatText(buf, format, ap);
    va_end(ap);
    return n < 0 ? 0 : WriteText(buf, size_t(n));
}

char* FileStream::Gets(char* buffer, int size) {
    if (!m_file || !buffer || size <= 0) return nullptr;
    return std::fgets(buffer, size, m_file);
}

bool FileStream::IsOpen() const { return m_file != nullptr; }

const char* FileStream::GetName() const { return m_name; }

FileStream* FileOpen(const char* name, const char* mode) {
    // The caller owns the returned stream and must delete it after closing.
    FileStream* s = new FileStream;
    if (!s->Open(name, mode)) {
        delete s;
        return nullptr;
    }
    return s;
}

// Closes the file but does not free the object. The null result lets a caller clear its pointer in
// the same statement.
FileStream* FileClose(FileStream* stream) {
    if (stream) stream->Close();
    return nullptr;
}

size_t FileWrite(const void* buffer, size_t itemSize, size_t count, FileStream* stream) {
    return stream ? stream->Write(buffer, itemSize, count) : 0;
}

size_t FileRead(void* buffer, size_t itemSize, size_t count, FileStream* stream) {
    return stream ? stream->Read(buffer, itemSize, count) : 0;
}

int FileSeek(FileStream* stream, int32_t offset, int origin) {
    if (stream) stream->Seek(offset, origin);
    return 0;
}

void FileFlush(FileStream* stream) {
    if (stream) stream->Flush();
}

int32_t FileTell(FileStream* stream) { return stream ? stream->Tell() : 0; }

// Variable arguments cannot be passed on to another variadic function, so the text is formatted
// here before the virtual call.
int FilePrintf(FileStream* stream, const char* format, ...) {
    if (!stream || !format) return 0;
    char buf[kPrintfBuffer];
    va_list ap;
    va_start(ap, format);
    int n = FormatText(buf, format, ap);
    va_end(ap);
    if (n < 0) return 0;
    // The finished text goes through the stream's Printf as an argument, never as a format.
    return stream->Printf("%s", buf);
}
