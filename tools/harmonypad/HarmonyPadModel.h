#pragma once
// The chord display's rules without a display: note names, the chord table and
// the caption each chord label shows for a root.
#include <array>
#include <string>
#include <vector>

namespace harmony {

constexpr int kRootCount = 12;
// The root buttons in chromatic order; root r (1 = C .. 12 = B) is kRootNames[r - 1].
extern const char* const kRootNames[kRootCount];

struct ChordType {
    const char* label;   // the label's name and design-time caption
    const char* prefix;  // what the caption puts before the notes
    std::vector<int> intervals;  // semitones above the root
};

constexpr int kChordCount = 9;
extern const std::array<ChordType, kChordCount> kChords;

// The name of note value v (2 .. 26, 2 = C), with its trailing blank; "" otherwise.
std::string NoteName(int value);

// The label text for a root 1..12: the root's name, the prefix, then the chord's
// own notes (note value = root + 1 + interval); "" for a root outside 1..12.
std::string ChordCaption(int root, const ChordType& chord);

constexpr const char* kSaveTitle = "Error!";
constexpr const char* kSaveText = "Currently Disabled, Sorry.";

// The form's state: no root until a root button is pressed.
class HarmonyPadModel {
public:
    void SelectRoot(int root);
    int Root() const { return m_root; }
    // The nine captions, in table order: the design-time ones before any root.
    std::array<std::string, kChordCount> Captions() const;

private:
    int m_root = 0;
};

}  // namespace harmony
