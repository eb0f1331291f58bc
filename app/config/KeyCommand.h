#pragma once
// The editor's numbered key commands with their bindings and repeat flags.
#include <cstdint>

constexpr int kKeyCommandCount = 210;

struct KeyCommand {
    uint32_t category = 0;    // group 0..9
    uint32_t key = 0;         // key code of the input device
    uint8_t ctrl = 0;         // 1: Ctrl must be held, 0: must not
    uint8_t alt = 0;
    uint8_t shift = 0;
    uint8_t repeat = 0;       // repeats while held
    uint8_t editRepeat = 0;   // repeats while held in edit mode with the player stopped
    char name[259] = {};
};

class KeyCommandTable {
public:
    KeyCommandTable();
    ~KeyCommandTable();
    KeyCommandTable(const KeyCommandTable&) = delete;
    KeyCommandTable& operator=(const KeyCommandTable&) = delete;

    void SetDefaults();

    // Null outside 0..kKeyCommandCount-1.
    KeyCommand* Get(int command);
    const KeyCommand* Get(int command) const;

private:
    KeyCommand* m_pCommands;
};

// Names of the command groups, as the setup tool lists them.
const char* KeyCommandGroupName(uint32_t category);
