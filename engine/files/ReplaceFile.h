#pragma once
// Writes a file under a temporary name in its folder and puts it in place only
// when every byte reached the disk, so a failed save (full disk, write error)
// reports failure and leaves a file that was there before untouched. A target that
// exists and is not a regular file (a device) is written directly.
#include <string>

class FileStream;

class ReplaceFile {
public:
    ReplaceFile() = default;
    ~ReplaceFile() { Abort(); }
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    // A stream opened "wb", or null when the file cannot be created.
    FileStream* Open(const char* path);
    // Flushes and closes the stream, and renames the file into place; false (and
    // nothing replaced) when any write, the close or the rename failed.
    bool Commit();
    // Closes the stream and removes the temporary file.
    void Abort();

private:
    std::string m_path;
    std::string m_temp;   // empty when writing the target directly
    FileStream* m_pStream = nullptr;
};
