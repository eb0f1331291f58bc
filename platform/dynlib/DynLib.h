#pragma once
// Shared libraries loaded at run time (LoadLibrary / GetProcAddress / FreeLibrary).
#include <string>

namespace plat {

class DynLib {
public:
    DynLib() = default;
    ~DynLib() { Close(); }
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;

    // Loads the library at path (a path, never a bare name searched on the system path).
    bool Open(const std::string& path);
    void* Symbol(const char* name) const;
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    // The loader's last error text.
    const std::string& Error() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// The file-name ending of plug-in libraries here (".so").
const char* DynLibExtension();

}  // namespace plat
