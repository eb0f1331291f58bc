/*
 * Turns a chosen root and the chord table into caption text. Notes are numbered in semitones from
 * 2 for C, so a root from 1 to 12 becomes a note value by adding 1, and the octave is dropped when
 * naming it.
 */
#include "tools/harmonypad/HarmonyPadModel.h"

namespace harmony {

const char* const kRootNames[kRootCount] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

const std::array<ChordType, kChordCount> kChords = {{
    {"Major", "Major:  ", {0, 4, 7}},
    {"Minor", "Minor:  ", {0, 3, 7}},
    {"Suspend4", "Sus4:  ", {0, 5, 7}},
    {"Suspend2", "Sus2:  ", {0, 2, 7}},
    {"Diminished", "Dim:  ", {0, 3, 6}},
    {"Augmented", "Aug:  ", {0, 4, 8}},
    {"Seventh", "7:  ", {0, 4, 7, 10}},
    {"MinorSeventh", "Min7:  ", {0, 3, 7, 10}},
    {"Add2", "Add2:  ", {0, 2, 4, 7}},
}};

namespace {

constexpr int kLowestNote = 2;   // C
constexpr int kHighestNote = 26;

}  // namespace

std::string NoteName(int value) {
    if (value < kLowestNote || value > kHighestNote) return "";
    // Value 15 gives (15 - 2) % 12 = 1, "C#", the same name as value 3.
    return std::string(kRootNames[(value - kLowestNote) % kRootCount]) + " ";
}

std::string ChordCaption(int root, const ChordType& chord) {
    if (root < 1 || root > kRootCount) return "";
    // Root 10 with Minor reads "A Minor:  A C E ", from values 11, 14 and 18.
    std::string caption = NoteName(root + 1) + chord.prefix;
    for (int interval : chord.intervals) caption += NoteName(root + 1 + interval);
    return caption;
}

// An invalid root leaves the former choice in place.
void HarmonyPadModel::SelectRoot(int root) {
    if (root >= 1 && root <= kRootCount) m_root = root;
}

std::array<std::string, kChordCount> HarmonyPadModel::Captions() const {
    std::array<std::string, kChordCount> out;
    for (size_t i = 0; i < kChords.size(); ++i)
        out[i] = m_root == 0 ? std::string(kChords[i].label) : ChordCaption(m_root, kChords[i]);
    return out;
}

}  // namespace harmony
