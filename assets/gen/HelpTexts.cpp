// The help pages of the data archive. Lines are kept at 74 characters or
// fewer and titles short enough for the large font; the text is joined with
// CR LF as the help screen reads it.
#include <string>

#include "assets/gen/DataArt.h"

namespace art {

namespace {

// Builds a page from its lines, ending each one, the last included, with a line break: ">Effects"
// and "" give 8 + 2 + 2 = 12 bytes. Nothing is wrapped, measured or checked here, so the length
// limit has to be kept by hand in the lists below. An empty string makes a blank line. Mind the
// comma after each literal: without it the compiler joins two neighbouring strings, and two lines
// of help silently become one overlong line.
std::string Join(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace

// The page is fixed text and takes nothing from the code that plays the effects, so a change in an
// effect's behaviour has to be repeated here by hand. AddDataPack stores the result as
// data\effects.txt.
std::string HelpEffects() {
    // Columns are made with spaces inside the literals. In the effect lists the description starts
    // after five characters, so a continuation line opens with five spaces; the volume list uses
    // eight. The sub-commands of Exy stand at the same five-space indent as its continuation
    // lines. Each subtitle has a blank line before and after it, and the page closes with a blank
    // line.
    return Join({
        ">Effects",
        "",
        "Every pattern cell holds a note, an instrument, a volume and one effect",
        "with a parameter byte (two hex digits, xy: x the high, y the low digit).",
        "Effect numbers 00-0F are written 0-F, 10-14 are written G-K.",
        "A tick is one step of the sequencer; a row lasts tempo ticks.",
        "",
        "<The volume column",
        "",
        "00-80   Set the note volume (hex, 00 silent, 80 full).",
        "Empty   Keeps the volume the note starts with.",
        "Commands (the high digit names it, the low digit x is its value):",
        "6x      Volume slide down by 2x on every tick of the row.",
        "7x      Volume slide up by 2x on every tick of the row.",
        "8x      Fine volume down: once, by 2x.",
        "9x      Fine volume up: once, by 2x.",
        "Cx      Set panning to x times 16 (0 left, F right).",
        "",
        "<Effects 0-F",
        "",
        "0xy  Arpeggio. Cycles the note, note + y and note + x semitones,",
        "     one step per tick. 000 does nothing.",
        "1xx  Portamento up by xx on every tick (00: the last speed).",
        "2xx  Portamento down by xx on every tick (00: the last speed).",
        "3xx  Tone portamento: slides towards the note of the cell at speed xx",
        "     without restarting it (00: the last speed and target).",
        "4xy  Vibrato: speed x, depth y (0 in a digit keeps the last value).",
        "5xy  Tone portamento goes on, with a volume slide (as Axy).",
        "     A note in the cell is played as a new note.",
        "6xy  Vibrato goes on, with a volume slide (as Axy).",
        "7xy  Tremolo: speed x, depth y (000: the last values).",
        "8xx  Set panning: 00 left, 80 centre, FF right.",
        "9xx  Sample offset: starts the sample at xx times 256 frames",
        "     (00: the last offset).",
        "Axy  Volume slide: up by 2x or down by 2y on every tick. Give only",
        "     one digit; A00 continues the last slide.",
        "Bxx  Position jump to order position xx after this row.",
        "Cxx  Set the note volume to xx (at most 80).",
        "Dxx  Pattern break: the next pattern starts at row xx, read as",
        "     decimal digits (D25 is row 25).",
        "Exy  Extended effects, by x:",
        "     E1y fine portamento up by y, once.",
        "     E2y fine portamento down by y, once.",
        "     E60 marks the loop start, E6y plays the loop y more times.",
        "     E9y retriggers the note every y ticks.",
        "     EAy fine volume up by 2y, EBy fine volume down by 2y, once.",
        "     ECy cuts the note (volume 0) at tick y.",
        "     EDy delays the note until tick y.",
        "     EEy delays the pattern by y rows.",
        "Fxx  Tempo or BPM: below 20 sets the ticks per row (F00 stops the",
        "     sequencer), 20 and above sets the BPM.",
        "",
        "<Effects G-K (effect slots and filter)",
        "",
        "Gxy  Effect slot on or off: x = 1-8 chooses slot x - 1, A and B slots",
        "     8 and 9; y = 1 switches it on, 0 off.",
        "Hxy  Instrument filter: y = 1 on, 0 off, for the notes that follow.",
        "Ixx  Channel filter cutoff: xx times 10000 / 255 Hz.",
        "Jxx  Channel filter resonance: 00 none, FF the most.",
        "Kxx  Note start delay: a note of this row starts xx / 255 of a row",
        "     late (K80 is half a row).",
        "",
        "<MIDI and synth instruments",
        "",
        "When an instrument sends to MIDI or a synth and maps effect 0-F to a",
        "controller, that effect sends the controller with the parameter as its",
        "value and has no other meaning on that row.",
        "",
    });
}

// Stored by AddDataPack as data\bugs.txt. The list is kept by hand: an entry should go when the
// behaviour it describes changes, since nothing else removes it.
std::string HelpBugs() {
    // Each problem opens with a dash and a space, and its further lines are indented by two spaces
    // to stand under the text. The closing section is running prose without dashes.
    return Join({
        ">Known problems",
        "",
        "<Sound",
        "",
        "- Effects of a MIDI or synth instrument that are mapped to a MIDI",
        "  controller do not also act as effects.",
        "- The MIDI format can not be chosen in the save dialog yet, nor a",
        "  WAV render of 24 bits.",
        "",
        "<Screens",
        "",
        "- Skins made for older versions show the newest pictures (the",
        "  instrument list and the console) from the default skin.",
        "",
        "<Reporting a problem",
        "",
        "Say what you did, what you expected and what happened instead, and",
        "keep a copy of the song if it is involved. The tracker writes",
        "backup.ovm when it stops on an internal error.",
        "",
    });
}

// Stored by AddDataPack as data\faqs.txt. The answer about skins names the Skins folder and
// Default.ovs, the same path under which GenerateAssets files the default skin, so renaming it
// there means changing this text too.
std::string HelpFaqs() {
    // Each question is a subtitle line of its own and its answer is plain text below, broken by
    // hand. A new question needs the same blank lines around it to match the others.
    return Join({
        ">Questions",
        "",
        "<Where are my settings kept?",
        "",
        "In Orvel.cfg and Keyb.cfg in the start folder. The configuration",
        "screen changes them while the tracker runs; Save keeps them.",
        "",
        "<How do I change the look?",
        "",
        "Put a skin (.ovs) into the Skins folder and load it with the disk",
        "operations screen. Pictures a skin lacks come from Default.ovs.",
        "",
        "<Why is there no sound?",
        "",
        "Check the output mode and device in the setup program, then the",
        "master volume and the track mutes (a click on a track in the top",
        "panel mutes or unmutes it).",
        "",
        "<How do I enter notes?",
        "",
        "Switch on record mode, put the cursor on a note column and play the",
        "computer keyboard like a piano. The cursor then moves by the step",
        "set in the top panel.",
        "",
    });
}

}  // namespace art
