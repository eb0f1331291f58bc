/*
 * Defines the shell's shared pointers and flags, and the helpers that build paths in the start
 * directory and save settings there. StoreStartDir has to run first; until then file names stay
 * relative to the current directory.
 */
#include "app/shell/AppGlobals.h"

#include "app/config/EnvPresets.h"
#include "app/config/GConfig.h"
#include "engine/files/ReplaceFile.h"
#include "platform/fs/Fs.h"

GWindow* m_pWindow = nullptr;
void* m_hInstance = nullptr;
int32_t m_nCmdShow = 0;
GConfig* m_pConfig = nullptr;
GScreenManager* m_pScreenManager = nullptr;
GMain* m_pMain = nullptr;
GVideo* m_pVideo = nullptr;
GInput* m_pInput = nullptr;
PackFile* m_pDataPack = nullptr;
PackFile* m_pDefaultSkinPack = nullptr;
PackFile* m_pSkinPack = nullptr;
int32_t m_nSkinVersion = -1;
std::string m_szStartDir;
uint8_t m_bRestartRequested = 0;
uint8_t m_bAppActive = 0;
uint8_t m_bCloseVstEditor = 0;
uint8_t m_bGuiRanLastTick = 1;

void RequestRestart() {
    m_bRestartRequested = 1;
}

void StoreStartDir() {
    m_szStartDir = plat::ToForwardSlashes(plat::GetCurrentFolder());
}

const std::string& GetStartDir() {
    return m_szStartDir;
}

std::string StartDirPath(const char* name) {
    if (m_szStartDir.empty()) return name;
    // A root directory already ends in a slash: "/" and "Env.cfg" give "/Env.cfg", not
    // "//Env.cfg".
    if (m_szStartDir.back() == '/') return m_szStartDir + name;
    return m_szStartDir + "/" + name;
}

int SaveConfigFiles() {
    if (!m_pConfig) return 1;
    // The temporary path strings live until SaveAll returns, so their c_str pointers hold during
    // the call.
    return m_pConfig->SaveAll(StartDirPath("Orvel.cfg").c_str(), StartDirPath("Keyb.cfg").c_str());
}

int SaveEnvFile(const EnvPresets& presets, SaveFailure* failure) {
    int error = 0;
    if (presets.WriteEnvFile(StartDirPath(EnvPresets::kFileName).c_str(), &error)) return 0;
    // Written only on failure; after a success the caller's struct is unchanged.
    if (failure) *failure = SaveFailure{EnvPresets::kFileName, error};
    return 1;
}
