#include "app/config/KeyCommand.h"

#include <cstring>

namespace {

enum : uint8_t { kCtrl = 1, kShift = 2, kAlt = 4 };
enum : uint8_t { kRepeat = 1, kEditRepeat = 2 };

struct DefaultBinding {
    const char* name;
    uint8_t group;
    uint8_t key;
    uint8_t modifiers;
    uint8_t flags;
};

// One entry per command, in command order.
constexpr DefaultBinding kDefaults[kKeyCommandCount] = {
    {"Play Song", 0, 57, 0, 0},  // 0
    {"Play Pattern", 0, 66, kCtrl, 0},  // 1
    {"Stop/Rec", 0, 65, 0, 0},  // 2
    {"Jump 16 lines upwards", 1, 72, 0, kRepeat},  // 3
    {"Jump 16 lines downwards", 1, 73, 0, kRepeat},  // 4
    {"Jump to line 0", 1, 52, 0, kRepeat},  // 5
    {"Jump to last line", 1, 53, 0, kRepeat},  // 6
    {"Jump to next track", 1, 62, 0, kRepeat},  // 7
    {"Jump to previous track", 1, 62, kShift, kRepeat},  // 8
    {"Delete note or volume", 2, 68, 0, kRepeat},  // 9
    {"Insert note", 2, 71, 0, kRepeat},  // 10
    {"Delete previous note", 2, 70, 0, kRepeat},  // 11
    {"Cut Track", 2, 42, kShift, 0},  // 12
    {"Copy Track", 2, 43, kShift, 0},  // 13
    {"Paste Track", 2, 44, kShift, 0},  // 14
    {"Cut Pattern", 2, 42, kCtrl, 0},  // 15
    {"Copy Pattern", 2, 43, kCtrl, 0},  // 16
    {"Paste Pattern", 2, 44, kCtrl, 0},  // 17
    {"Cut Block", 2, 42, kAlt, 0},  // 18
    {"Copy Block", 2, 43, kAlt, 0},  // 19
    {"Paste Block", 2, 44, kAlt, 0},  // 20
    {"Select octave 1", 0, 40, 0, 0},  // 21
    {"Select octave 2", 0, 41, 0, 0},  // 22
    {"Select octave 3", 0, 42, 0, 0},  // 23
    {"Select octave 4", 0, 43, 0, 0},  // 24
    {"Select octave 5", 0, 44, 0, 0},  // 25
    {"Select octave 6", 0, 45, 0, 0},  // 26
    {"Select octave 7", 0, 46, 0, 0},  // 27
    {"Increase CursorAdd", 0, 39, 0, kRepeat},  // 28
    {"Decrease CursorAdd", 0, 39, kShift, kRepeat},  // 29
    {"Note Off", 0, 69, 0, kRepeat},  // 30
    {"Increase song position", 0, 63, kShift, kRepeat},  // 31
    {"Decrease song position", 0, 64, kShift, kRepeat},  // 32
    {"Increase pattern number", 0, 63, kCtrl, kRepeat},  // 33
    {"Decrease pattern number", 0, 64, kCtrl, kRepeat},  // 34
    {"Select Instr. Block 1", 3, 74, 0, 0},  // 35
    {"Select Instr. Block 2", 3, 75, 0, 0},  // 36
    {"Select Instr. Block 3", 3, 76, 0, 0},  // 37
    {"Select Instr. Block 4", 3, 77, 0, 0},  // 38
    {"Select No Instrument", 3, 78, 0, 0},  // 39
    {"Select Instrument 1", 3, 79, 0, 0},  // 40
    {"Select Instrument 2", 3, 80, 0, 0},  // 41
    {"Select Instrument 3", 3, 81, 0, 0},  // 42
    {"Select Instrument 4", 3, 82, 0, 0},  // 43
    {"Select Instrument 5", 3, 83, 0, 0},  // 44
    {"Select Instrument 6", 3, 84, 0, 0},  // 45
    {"Select Instrument 7", 3, 85, 0, 0},  // 46
    {"Select Instrument 8", 3, 86, 0, 0},  // 47
    {"Delete Instrument", 3, 38, 0, 0},  // 48
    {"Delete Sample", 3, 38, kShift, 0},  // 49
    {"Select previous instr", 3, 60, kShift, kRepeat},  // 50
    {"Select next instr", 3, 61, kShift, kRepeat},  // 51
    {"Solo", 0, 18, kShift, 0},  // 52
    {"Play Song from current position", 0, 37, kCtrl, 0},  // 53
    {"Play actual note", 0, 30, kCtrl, 0},  // 54
    {"Play actual line", 0, 30, kShift, 0},  // 55
    {"C0", 4, 25, 0, kEditRepeat},  // 56
    {"C#0", 4, 18, 0, kEditRepeat},  // 57
    {"D0", 4, 23, 0, kEditRepeat},  // 58
    {"D#0", 4, 3, 0, kEditRepeat},  // 59
    {"E0", 4, 2, 0, kEditRepeat},  // 60
    {"F0", 4, 21, 0, kEditRepeat},  // 61
    {"F#0", 4, 6, 0, kEditRepeat},  // 62
    {"G0", 4, 1, 0, kEditRepeat},  // 63
    {"G#0", 4, 7, 0, kEditRepeat},  // 64
    {"A0", 4, 13, 0, kEditRepeat},  // 65
    {"A#0", 4, 9, 0, kEditRepeat},  // 66
    {"B0", 4, 12, 0, kEditRepeat},  // 67
    {"C1", 4, 36, 0, kEditRepeat},  // 68
    {"C#1", 4, 11, 0, kEditRepeat},  // 69
    {"D1", 4, 88, 0, kEditRepeat},  // 70
    {"D#1", 4, 90, 0, kEditRepeat},  // 71
    {"E1", 4, 89, 0, kEditRepeat},  // 72
    {"C1", 5, 16, 0, kEditRepeat},  // 73
    {"C#1", 5, 28, 0, kEditRepeat},  // 74
    {"D1", 5, 22, 0, kEditRepeat},  // 75
    {"D#1", 5, 29, 0, kEditRepeat},  // 76
    {"E1", 5, 4, 0, kEditRepeat},  // 77
    {"F1", 5, 17, 0, kEditRepeat},  // 78
    {"F#1", 5, 31, 0, kEditRepeat},  // 79
    {"G1", 5, 19, 0, kEditRepeat},  // 80
    {"G#1", 5, 32, 0, kEditRepeat},  // 81
    {"A1", 5, 24, 0, kEditRepeat},  // 82
    {"A#1", 5, 33, 0, kEditRepeat},  // 83
    {"B1", 5, 20, 0, kEditRepeat},  // 84
    {"C2", 5, 8, 0, kEditRepeat},  // 85
    {"C#2", 5, 35, 0, kEditRepeat},  // 86
    {"D2", 5, 14, 0, kEditRepeat},  // 87
    {"D#2", 5, 26, 0, kEditRepeat},  // 88
    {"E2", 5, 15, 0, kEditRepeat},  // 89
    {"F2", 5, 93, 0, kEditRepeat},  // 90
    {"F#2", 5, 96, 0, kEditRepeat},  // 91
    {"G2", 5, 94, 0, kEditRepeat},  // 92
    {"A2", 5, 37, 0, kEditRepeat},  // 93
    {"Cursor Up", 1, 60, 0, kRepeat},  // 94
    {"Cursor Down", 1, 61, 0, kRepeat},  // 95
    {"Cursor Left", 1, 64, 0, kRepeat},  // 96
    {"Cursor Right", 1, 63, 0, kRepeat},  // 97
    {"0", 6, 26, 0, kEditRepeat},  // 98
    {"1", 6, 27, 0, kEditRepeat},  // 99
    {"2", 6, 28, 0, kEditRepeat},  // 100
    {"3", 6, 29, 0, kEditRepeat},  // 101
    {"4", 6, 30, 0, kEditRepeat},  // 102
    {"5", 6, 31, 0, kEditRepeat},  // 103
    {"6", 6, 32, 0, kEditRepeat},  // 104
    {"7", 6, 33, 0, kEditRepeat},  // 105
    {"8", 6, 34, 0, kEditRepeat},  // 106
    {"9", 6, 35, 0, kEditRepeat},  // 107
    {"A", 6, 0, 0, kEditRepeat},  // 108
    {"B", 6, 1, 0, kEditRepeat},  // 109
    {"C", 6, 2, 0, kEditRepeat},  // 110
    {"D", 6, 3, 0, kEditRepeat},  // 111
    {"E", 6, 4, 0, kEditRepeat},  // 112
    {"F", 6, 5, 0, kEditRepeat},  // 113
    {"Solo Channel", 0, 18, kCtrl|kShift, 0},  // 114
    {"Jump to pattern line 0", 1, 48, 0, 0},  // 115
    {"Jump to pattern line 16", 1, 49, 0, 0},  // 116
    {"Jump to pattern line 32", 1, 50, 0, 0},  // 117
    {"Jump to pattern line 48", 1, 51, 0, 0},  // 118
    {"Jump to track 0", 1, 16, kAlt, 0},  // 119
    {"Jump to track 1", 1, 22, kAlt, 0},  // 120
    {"Jump to track 2", 1, 4, kAlt, 0},  // 121
    {"Jump to track 3", 1, 17, kAlt, 0},  // 122
    {"Jump to track 4", 1, 19, kAlt, 0},  // 123
    {"Jump to track 5", 1, 24, kAlt, 0},  // 124
    {"Jump to track 6", 1, 20, kAlt, 0},  // 125
    {"Jump to track 7", 1, 8, kAlt, 0},  // 126
    {"Jump to track 8", 1, 0, kAlt, 0},  // 127
    {"Jump to track 9", 1, 18, kAlt, 0},  // 128
    {"Jump to track 10", 1, 3, kAlt, 0},  // 129
    {"Jump to track 11", 1, 5, kAlt, 0},  // 130
    {"Jump to track 12", 1, 6, kAlt, 0},  // 131
    {"Jump to track 13", 1, 7, kAlt, 0},  // 132
    {"Jump to track 14", 1, 9, kAlt, 0},  // 133
    {"Jump to track 15", 1, 10, kAlt, 0},  // 134
    {"Delete Note, Vol, Ins and Effect", 2, 68, kShift, kEditRepeat},  // 135
    {"Delete Volume and Effect", 2, 68, kCtrl, kEditRepeat},  // 136
    {"Delete Effect", 2, 68, kAlt, kEditRepeat},  // 137
    {"Insert line", 2, 71, kShift, kEditRepeat},  // 138
    {"Delete previous line", 2, 70, kShift, kEditRepeat},  // 139
    {"Record Pattern", 0, 55, 0, 0},  // 140
    {"Menu Advanced edit", 7, 0, kCtrl, 0},  // 141
    {"Menu About", 7, 1, kCtrl, 0},  // 142
    {"Menu Config", 7, 2, kCtrl, 0},  // 143
    {"Menu Disk Op.", 7, 3, kCtrl, 0},  // 144
    {"Menu Help", 7, 7, kCtrl, 0},  // 145
    {"Menu Instr. Ed.", 7, 8, kCtrl, 0},  // 146
    {"Menu Instr. Ed. Ext.", 7, 12, kCtrl, 0},  // 147
    {"Menu Pattern", 7, 15, kCtrl, 0},  // 148
    {"Menu Sample Ed.", 7, 18, kCtrl, 0},  // 149
    {"Menu Main Screen", 7, 23, kCtrl, 0},  // 150
    {"Write Cmnd/Vol Macro 0 at Cursor", 2, 26, kAlt, kEditRepeat},  // 151
    {"Write Cmnd/Vol Macro 1 at Cursor", 2, 27, kAlt, kEditRepeat},  // 152
    {"Write Cmnd/Vol Macro 2 at Cursor", 2, 28, kAlt, kEditRepeat},  // 153
    {"Write Cmnd/Vol Macro 3 at Cursor", 2, 29, kAlt, kEditRepeat},  // 154
    {"Write Cmnd/Vol Macro 4 at Cursor", 2, 30, kAlt, kEditRepeat},  // 155
    {"Write Cmnd/Vol Macro 5 at Cursor", 2, 31, kAlt, kEditRepeat},  // 156
    {"Write Cmnd/Vol Macro 6 at Cursor", 2, 32, kAlt, kEditRepeat},  // 157
    {"Write Cmnd/Vol Macro 7 at Cursor", 2, 33, kAlt, kEditRepeat},  // 158
    {"Write Cmnd/Vol Macro 8 at Cursor", 2, 34, kAlt, kEditRepeat},  // 159
    {"Write Cmnd/Vol Macro 9 at Cursor", 2, 35, kAlt, kEditRepeat},  // 160
    {"Read Cmnd/Vol Macro 0 at Cursor", 2, 26, kShift|kAlt, 0},  // 161
    {"Read Cmnd/Vol Macro 1 at Cursor", 2, 27, kShift|kAlt, 0},  // 162
    {"Read Cmnd/Vol Macro 2 at Cursor", 2, 28, kShift|kAlt, 0},  // 163
    {"Read Cmnd/Vol Macro 3 at Cursor", 2, 29, kShift|kAlt, 0},  // 164
    {"Read Cmnd/Vol Macro 4 at Cursor", 2, 30, kShift|kAlt, 0},  // 165
    {"Read Cmnd/Vol Macro 5 at Cursor", 2, 31, kShift|kAlt, 0},  // 166
    {"Read Cmnd/Vol Macro 6 at Cursor", 2, 32, kShift|kAlt, 0},  // 167
    {"Read Cmnd/Vol Macro 7 at Cursor", 2, 33, kShift|kAlt, 0},  // 168
    {"Read Cmnd/Vol Macro 8 at Cursor", 2, 34, kShift|kAlt, 0},  // 169
    {"Read Cmnd/Vol Macro 9 at Cursor", 2, 35, kShift|kAlt, 0},  // 170
    {"Transpose Instrument Track Down", 8, 46, kShift, kRepeat},  // 171
    {"Transpose Instrument Track Up", 8, 47, kShift, kRepeat},  // 172
    {"Transpose Instrument Pattern Down", 8, 46, kCtrl, kRepeat},  // 173
    {"Transpose Instrument Pattern Up", 8, 47, kCtrl, kRepeat},  // 174
    {"Transpose Instrument Block Down", 8, 46, kAlt, kRepeat},  // 175
    {"Transpose Instrument Block Up", 8, 47, kAlt, kRepeat},  // 176
    {"Transpose Track Down", 8, 40, kShift, kRepeat},  // 177
    {"Transpose Track Up", 8, 41, kShift, kRepeat},  // 178
    {"Transpose Pattern Down", 8, 40, kCtrl, kRepeat},  // 179
    {"Transpose Pattern Up", 8, 41, kCtrl, kRepeat},  // 180
    {"Transpose Block Down", 8, 40, kAlt, kRepeat},  // 181
    {"Transpose Block Up", 8, 41, kAlt, kRepeat},  // 182
    {"Sample Editor Range All", 9, 0, kAlt, 0},  // 183
    {"Sample Editor Show Range", 9, 18, kAlt, 0},  // 184
    {"Sample Editor Zoom Out", 9, 25, kAlt, 0},  // 185
    {"Sample Editor Cut", 9, 23, kAlt, 0},  // 186
    {"Sample Editor Copy", 9, 2, kAlt, 0},  // 187
    {"Sample Editor Paste", 9, 21, kAlt, 0},  // 188
    {"Sample Editor Crop", 9, 17, kAlt, 0},  // 189
    {"Scale Fade Vol in Track", 0, 21, kShift, 0},  // 190
    {"Scale Fade Vol in Pattern", 0, 21, kCtrl, 0},  // 191
    {"Scale Fade Vol in Block", 0, 21, kAlt, 0},  // 192
    {"Octave Down", 0, 40, kCtrl|kAlt, 0},  // 193
    {"Octave Up", 0, 41, kCtrl|kAlt, 0},  // 194
    {"Play Pattern from current pos.", 0, 37, kAlt, 0},  // 195
    {"Select Instr. Block 5", 3, 74, kShift, 0},  // 196
    {"Select Instr. Block 6", 3, 75, kShift, 0},  // 197
    {"Select Instr. Block 7", 3, 76, kShift, 0},  // 198
    {"Select Instr. Block 8", 3, 77, kShift, 0},  // 199
    {"Change Instr. Bank", 3, 98, 0, 0},  // 200
    {"Menu Game", 7, 6, kCtrl, 0},  // 201
    {"Menu Visual", 7, 13, kCtrl, 0},  // 202
    {"Menu SongInfo", 7, 5, kCtrl, 0},  // 203
    {"Menu Zap", 7, 25, kCtrl, 0},  // 204
    {"Menu MultiFX", 7, 4, kCtrl, 0},  // 205
    {"Menu Instr. Filter", 7, 11, kCtrl, 0},  // 206
    {"Menu Mixer", 7, 17, kCtrl, 0},  // 207
    {"Menu Track Editor", 7, 10, kCtrl, 0},  // 208
    {"Menu Synth", 7, 9, kCtrl, 0},  // 209
};

constexpr const char* kGroupNames[] = {
    "Miscellaneus", "Cursor Moves", "Cut/Copy/Paste", "Instrument Select", "Piano Down",
    "Piano Up", "Pattern Data", "Menus", "Transpose", "Sample Editor",
};

}  // namespace

KeyCommandTable::KeyCommandTable() : m_pCommands(new KeyCommand[kKeyCommandCount]) {
    SetDefaults();
}

KeyCommandTable::~KeyCommandTable() {
    delete[] m_pCommands;
}

void KeyCommandTable::SetDefaults() {
    for (int i = 0; i < kKeyCommandCount; ++i) {
        const DefaultBinding& d = kDefaults[i];
        KeyCommand& c = m_pCommands[i];
        c.category = d.group;
        c.key = d.key;
        c.ctrl = (d.modifiers & kCtrl) ? 1 : 0;
        c.shift = (d.modifiers & kShift) ? 1 : 0;
        c.alt = (d.modifiers & kAlt) ? 1 : 0;
        c.repeat = (d.flags & kRepeat) ? 1 : 0;
        c.editRepeat = (d.flags & kEditRepeat) ? 1 : 0;
        std::memset(c.name, 0, sizeof c.name);
        std::strncpy(c.name, d.name, sizeof c.name - 1);
    }
}

KeyCommand* KeyCommandTable::Get(int command) {
    return (command >= 0 && command < kKeyCommandCount) ? &m_pCommands[command] : nullptr;
}

const KeyCommand* KeyCommandTable::Get(int command) const {
    return (command >= 0 && command < kKeyCommandCount) ? &m_pCommands[command] : nullptr;
}

const char* KeyCommandGroupName(uint32_t category) {
    return category < sizeof kGroupNames / sizeof kGroupNames[0] ? kGroupNames[category] : "";
}
