#pragma once
// The sample editor's rules: the whole sample mapped onto 800 columns, the
// mouse selection with its anchor, the loop buttons and markers, the one
// sample clipboard of the program, and the edits that run with the audio
// stopped. Positions count values (interleaved for stereo); every product of
// a length and a column is taken in 64 bits, so a sample of any length maps
// exactly.
#include <cstdint>
#include <memory>

class Sample;
class Song;

constexpr int kWaveColumns = 800;
constexpr int kWaveLastColumn = kWaveColumns - 1;
constexpr int kWaveTop = 248;
constexpr int kWaveBottom = 510;
constexpr int kMonoCentre = 379;
constexpr int kLeftCentre = 313;
constexpr int kRightCentre = 444;
constexpr float kWaveScale = 0.0019989013671875f;   // pixels per value unit

// Mono with at most 800 values or stereo with at most 1,600: one value (frame) per column.
bool IsShortSample(uint32_t length, int channels);
// The column a value index lies at.
int ColumnOfValue(uint64_t index, uint32_t length, int channels);
// The selection position the mouse column x stands for (x held to 0..799).
uint32_t SelectionPosition(int x, uint32_t length, int channels);
// The loop point the mouse column x stands for.
uint32_t LoopPosition(int x, uint32_t length, int channels);
// The y of value s around centre, held inside the panel.
int WaveY(float s, int centre);

// The polyline points of a sample: one per value or frame of a short sample,
// else 800 columns sampled by index (never a pass over all values). Right is
// filled for stereo. Returns the number of points.
int WavePoints(const float* values, uint32_t length, int channels, int32_t left[][2], int32_t right[][2]);

// One step of the mouse selection: the first call of a press with the left
// button anchors it, the right button clears it; later calls select from the
// anchor to the mouse, in either direction.
void SelectionStep(Sample& s, uint32_t& anchor, uint32_t position, bool first, bool left, bool right);

enum class LoopStep : uint8_t { StartUp, StartDown, EndUp, EndDown };
void StepLoop(Sample& s, LoopStep step);
// The marker drag: the loop start stays at or below the end, the end at or above the start.
void SetLoopStartFromColumn(Sample& s, int x);
void SetLoopEndFromColumn(Sample& s, int x);

// The program's one sample clipboard.
class SampleClipboard {
public:
    // Takes over a new[] array of count values (null: empty).
    void Adopt(float* values, uint32_t count, int channels);
    void Clear() { Adopt(nullptr, 0, 0); }
    const float* Values() const { return m_values.get(); }
    uint32_t Count() const { return m_count; }
    int Channels() const { return m_channels; }

private:
    std::unique_ptr<float[]> m_values;
    uint32_t m_count = 0;
    int m_channels = 0;
};
SampleClipboard& TheSampleClipboard();

// What a destructive edit stops around itself.
class SampleEditAudio {
public:
    virtual ~SampleEditAudio() = default;
    virtual void SetAudioRunning(bool on) = 0;
    virtual void PostStop(uint8_t keepSequencer, uint32_t cutAll) = 0;
    virtual void ReleaseTrack(int track) = 0;
};

enum class SampleButton : uint8_t {
    SelectAll, Deselect, Delete, Crop, Cut, Copy, Paste, Convert, ConvertWords, DoClone,
};

// Where an edit acts: the current sample (null when none), whether the
// current instrument exists, and for "Do Clone" the song and the slots.
struct SampleEditTarget {
    Sample* sample;
    bool hasInstrument;
    Song* song;
    int instrument, sampleSlot;              // 0-based
    int sourceInstrument, sourceSample;      // 0-based
};

void RunSampleButton(SampleButton b, const SampleEditTarget& t, SampleEditAudio& audio);
