#pragma once
// The one file class every reader and writer uses and its null-safe free
// functions.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class FileStream {
public:
    static constexpr size_t kNameSize = 512;

    FileStream();
    // Closes a file that is still open (owners normally Close first).
    virtual ~FileStream();

    virtual bool Open(const char* name, const char* mode);
    virtual int Close();
    virtual size_t Write(const void* buffer, size_t itemSize, size_t count);
    virtual size_t Read(void* buffer, size_t itemSize, size_t count);
    // Origin 0 start, 1 current, 2 end. 0 on success (and when not open).
    virtual int Seek(int32_t offset, int origin);
    virtual int Flush();
    // Flushes and asks the system to put the file's bytes on the disk; 0 on success.
    virtual int Sync();
    virtual int32_t Tell();
    virtual int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual char* Gets(char* buffer, int size);
    virtual bool IsOpen() const;
    virtual const char* GetName() const;

    // 64-bit positions for readers of large files; not part of the slot table.
    virtual int Seek64(int64_t offset, int origin);
    virtual int64_t Tell64();
    // Size of the open file in bytes, -1 when unknown or not open.
    virtual int64_t Size();
    // True once a write or flush has failed since Open.
    virtual bool HasWriteError() const { return m_writeError; }
    // The system's error number of the first failed open, write, flush, sync or
    // close since Open; 0 when none failed or the system gave no reason.
    int ErrorCode() const { return m_errorCode; }

protected:
    // Writes preformatted text as it stands (Printf formats once, then calls this).
    int WriteText(const char* text, size_t len);
    // Marks a write error with the system's reason (the first one is kept).
    void NoteWriteError(int code);
    bool m_writeError = false;
    int m_errorCode = 0;

private:
    std::FILE* m_file = nullptr;
    char m_name[kNameSize] = {};
};

FileStream* FileOpen(const char* name, const char* mode);
FileStream* FileClose(FileStream* stream);
size_t FileWrite(const void* buffer, size_t itemSize, size_t count, FileStream* stream);
size_t FileRead(void* buffer, size_t itemSize, size_t count, FileStream* stream);
int FileSeek(FileStream* stream, int32_t offset, int origin);
void FileFlush(FileStream* stream);
int32_t FileTell(FileStream* stream);
int FilePrintf(FileStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
