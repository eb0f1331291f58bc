#pragma once
// The extended instrument editor's rules: the MIDI or song-synth output and
// its stepping rows, the effect-to-controller map, the effect remap, the
// transpose and fine-tune, and the names the screen shows for controllers
// and effects. A value read from a file outside a name table is held to the
// table before it is looked up.
#include <cstddef>
#include <cstdint>

#include "layouts/InsEExtLayout.h"

class Instrument;
class Song;

constexpr int kMidiControllers = 128;
constexpr int kEffectNames = 21;
constexpr int kInstrumentTuneMin = -64;
constexpr int kInstrumentTuneMax = 64;

// The name of controller c (0..127), at most 10 characters.
const char* ControllerName(uint8_t c);
// The 10-character name of effect e (0..20).
const char* EffectName(uint32_t e);

// Output kind 0 MIDI-out port, 1 song synth (the instrument's song-synth flag).
void SetOutputKind(Instrument& ins, int kind);
void ToggleOutput(Instrument& ins);
// The target: a synth slot 0..127 or a port 0..15, no wrapping.
void StepTarget(Instrument& ins, int delta);
void StepStepper(Instrument& ins, InsEExtStepper which, int delta);
void FormatStepper(const Instrument* ins, InsEExtStepper which, char* out, size_t size);
// Controller map entry e: 255 (none), 0 .. 127.
void StepController(Instrument& ins, int e, int delta);
void FormatController(const Instrument* ins, int e, char* out, size_t size);
// The effect a pattern effect number becomes for an instrument: its remap
// entry, the number itself without an instrument, 0 outside the names.
uint32_t RemappedEffect(const Instrument* ins, uint32_t number);
// Effect remap entry i: 0 .. 20.
void StepRemap(Instrument& ins, int i, int delta);
void FormatRemap(const Instrument* ins, int i, char* out, size_t size);
// Transpose and fine-tune, -64 .. 64.
void StepTune(Instrument& ins, InsEExtSlider which, int delta);
void SetTuneFromSlider(Instrument& ins, InsEExtSlider which, float fraction);
int TuneValue(const Instrument& ins, InsEExtSlider which);
void FormatTune(int value, char* out, size_t size);

// The instrument of an empty slot for the output buttons: the key map reset
// and one empty sample; null when memory runs out.
Instrument* CreateOutputInstrument(Song& song, int slot);
