#include "platform/dynlib/DynLib.h"

#include <dlfcn.h>

namespace plat {

bool DynLib::Open(const std::string& path) {
    Close();
    // dlopen searches the system path for names without a slash: never do that.
    std::string p = path.find('/') == std::string::npos ? "./" + path : path;
    m_handle = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? e : "cannot load library";
        return false;
    }
    m_error.clear();
    return true;
}

void* DynLib::Symbol(const char* name) const {
    if (!m_handle || !name) return nullptr;
    return dlsym(m_handle, name);
}

void DynLib::Close() {
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
}

const char* DynLibExtension() { return ".so"; }

}  // namespace plat
