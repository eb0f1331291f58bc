// The settings readers: the same bytes as Orvel.cfg, as Keyb.cfg and as Env.cfg,
// then a write and a second read of what was taken.
#include "app/config/EnvPresets.h"
#include "app/config/GConfig.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzWriteTemp(data, size, ".cfg");
    GConfig config;
    config.ReadConfigFile(path.c_str());
    config.ReadKeyFile(path.c_str());
    for (int i = 0; i < kKeyCommandCount; ++i) config.IsRepeatCommand(i);
    std::string out = path + ".out";
    if (config.WriteConfigFile(out.c_str()) == 0) config.ReadConfigFile(out.c_str());

    EnvPresets env;
    env.ReadEnvFile(path.c_str());
    if (env.WriteEnvFile(out.c_str())) env.ReadEnvFile(out.c_str());
    return 0;
}
