#pragma once
// Process-wide objects of the application shell. Start-up creates what they
// point to and shutdown releases it, setting each pointer back to null.
#include <cstdint>
#include <string>

class GWindow;
class GConfig;
class SndPlayer;
class GScreenManager;
class GMain;
class GVideo;
class GInput;
class PackFile;
class EnvPresets;
struct SaveFailure;

extern GWindow* m_pWindow;
extern void* m_hInstance;
extern int32_t m_nCmdShow;
extern GConfig* m_pConfig;
extern SndPlayer* m_pSndPlayer;
extern GScreenManager* m_pScreenManager;
extern GMain* m_pMain;
extern GVideo* m_pVideo;
extern GInput* m_pInput;
extern PackFile* m_pDataPack;
extern PackFile* m_pDefaultSkinPack;
extern PackFile* m_pSkinPack;
extern int32_t m_nSkinVersion;      // -1 before any skin is open or without a known marker
extern std::string m_szStartDir;    // working directory at start, forward slashes
extern uint8_t m_bRestartRequested;
extern uint8_t m_bAppActive;
extern uint8_t m_bCloseVstEditor;
extern uint8_t m_bGuiRanLastTick;

void RequestRestart();

// Keeps the current working directory as the start directory.
void StoreStartDir();
const std::string& GetStartDir();
// A file name inside the start directory (the name itself when none is stored).
std::string StartDirPath(const char* name);

// Writes "Orvel.cfg" and "Keyb.cfg" into the start directory; 0 success,
// 1 when either could not be written (or there are no settings).
int SaveConfigFiles();

// Writes "Env.cfg" with the given presets and macros into the start directory;
// 0 success, 1 when it could not be written (the old file is kept whole, and
// failure, when given, names the file and the reason).
int SaveEnvFile(const EnvPresets& presets, SaveFailure* failure = nullptr);
