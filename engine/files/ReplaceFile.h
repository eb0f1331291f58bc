#pragma once
// Writes a file under a temporary name in its folder and puts it in place only
// when every byte reached the disk, so a failed save (full disk, write error)
// reports failure and leaves a file that was there before untouched. A target that
// exists and is not a regular file (a device) is written directly.
//
// The temporary name is hidden (".name.saving-PID"). A process killed while
// writing cannot remove its own: the next save of the same file removes those
// of processes that are gone, and the file list does not show them.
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
    // Flushes the stream, has the system put it on the disk, closes it and
    // renames the file into place; false (and nothing replaced) when any write,
    // the sync, the close or the rename failed.
    bool Commit();
    // Closes the stream and removes the temporary file.
    void Abort();
    // Commit when the writer wrote everything, else Abort; true when the file
    // is in place.
    bool Finish(bool complete);

    // The system's error number of the first failure (open, write, flush, sync,
    // close, rename); 0 while nothing failed or when the system gave no reason.
    int Error() const;

    // Whether a file name (without folder) is a temporary name of a save.
    static bool IsTemporaryName(const std::string& name);

private:
    std::string m_path;
    std::string m_temp;   // empty when writing the target directly
    FileStream* m_pStream = nullptr;
    int m_error = 0;

    void NoteError(int code);
};

// Why a save into files did not complete.
struct SaveFailure {
    std::string file;   // the file that was not written (of a render: the first that failed)
    int error = 0;      // the system's error number; 0 when it gave none (the writer refused)

    // What the user is told: "Can't save mysong.ovm: No space left on device",
    // without the reason when there is none.
    std::string Message() const;
};
