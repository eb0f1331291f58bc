#pragma once
// The envelope panel of the instrument editor (volume, panning) and the
// filter editor (cutoff, resonance): the choice of the edited envelope, its
// switches and indexes, the points drawn and dragged with the mouse, the
// predefined envelopes of "Env.cfg" and the position lines of the channels
// that play it. One panel serves one envelope kind.
#include <cstddef>
#include <cstdint>

#include "engine/model/Envelope.h"
#include "layouts/EnvelopePanelLayout.h"

class EnvPresets;
class GMain;
class GVideo;
class Instrument;
class InstrumentScreen;
class SndPlayer;
struct WidgetParams;

// Where a panel draws and how its points read the mouse.
struct EnvPanelSpec {
    int kind;                // kEnvVolume .. kEnvResonance (the preset run and the editor's selection too)
    const EnvPanelRows* rows;
    size_t firstRegion;      // the panel's block in the screen's layout
    bool timing;             // the block has the two timing buttons
    int pointBase;           // y of envelope value 64
    int markY;               // y of the loop and sustain marks
    int lineTop, lineBottom; // the channels' position lines
    int valueTop;            // the highest value a drag stores (64; panning 63)
};

inline constexpr int kEnvPointX = 5;             // x of envelope tick 0
inline constexpr float kEnvPixelsPerValue = 1.62f;
inline constexpr float kEnvValuesPerPixel = 0.61728394f;

struct EnvPixel {
    int x, y;
};

// The frame position of a point of an envelope drawn with base.
EnvPixel EnvelopePointPixel(const EnvelopePoint& p, int base);
// Moves point i to the mouse (mx, my): x within 0..420 and between the
// neighbours (the first point stays at 0), the value within 0..valueTop.
// Returns the pixel the held region shrinks to, so that every further move
// calls the drag again.
EnvPixel DragEnvelopePoint(Envelope& e, int i, int mx, int my, int base, int valueTop);

enum class EnvIndex : uint8_t { Sustain, LoopStart, LoopEnd };
// +1, or -1 not below 0, then Validate.
void StepEnvelopeIndex(Envelope& e, EnvIndex which, int delta);

// Predefined envelope j of a kind's run over the edited envelope, and back.
// StorePreset writes "Env.cfg" and returns false when that write failed (the
// user is told why, and the preset keeps the stored envelope).
void LoadPreset(const EnvPresets& presets, int kind, int j, Envelope& edited);
bool StorePreset(EnvPresets& presets, int kind, int j, const Envelope& edited);

class EnvelopePanel {
public:
    explicit EnvelopePanel(const EnvPanelSpec& spec);
    ~EnvelopePanel();
    EnvelopePanel(const EnvelopePanel&) = delete;
    EnvelopePanel& operator=(const EnvelopePanel&) = delete;

    const EnvPanelSpec& Spec() const { return m_spec; }
    // The edited envelope of the kind (null without an instrument).
    static Envelope* Edited(Instrument* ins, int kind);

    // Marks and points (skin pictures).
    void DrawBackground(Instrument* ins) const;
    // The controls; without an instrument only the slot regions (unlit).
    void Update(InstrumentScreen& screen, Instrument* ins);
    // The line through the points, their hit regions, and the position lines
    // of the channels playing the instrument when lines is set.
    void DrawOverlay(Instrument* ins, bool lines);

    // The panel serving an envelope kind, or null.
    static EnvelopePanel* ForKind(int kind);

private:
    static int OnToggle(WidgetParams* p);
    static int OnEdit(WidgetParams* p);
    static int OnSwitch(WidgetParams* p);
    static int OnStep(WidgetParams* p);
    static int OnPreset(WidgetParams* p);
    static int OnAddDel(WidgetParams* p);
    static int OnTiming(WidgetParams* p);
    static int OnPoint(WidgetParams* p);
    static int OnPointDrag(WidgetParams* p, int x, int y, int rect[4]);

    EnvPanelSpec m_spec;
    WidgetParams* m_params;  // one record per region of the block, then one per point
};
