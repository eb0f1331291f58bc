/*
 * Shows the current sample's waveform with its selection, loop markers and play positions, and
 * edits its loop and selection. DrawBackground paints the selection and markers, DrawOverlay the
 * lines, and Update registers the widgets, whose callbacks fetch the current sample again before
 * they change it. Buttons and edit keys meet in Run, which gathers the editor's state into a
 * SampleEditTarget and hands it to RunSampleButton. Positions in the sample are turned into panel
 * columns for drawing and back again for the mouse.
 */
#include "screens/instrument/SampleEdScreen.h"

#include <algorithm>
#include <cstdio>

#include "app/editor/GMain.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Video.h"
#include "engine/mixer/MixChannel.h"
#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "screens/ScreenContext.h"

namespace {

constexpr uint32_t kBmpLoopStart = 45;
constexpr uint32_t kBmpLoopEnd = 46;
constexpr int kMarkerW = 20;
constexpr int kMarkerLeft = 9;      // a marker's left edge lies this far left of its column
constexpr int kHandleHalf = 10;
constexpr int kMaxCloneSource = 254;
constexpr uint32_t kMarkerEvents = kEventLeftPress | kEventLeftHeld | kEventRightPress | kEventRightHeld;
constexpr uint32_t kWaveEvents = kEventLeftPress | kEventRightPress | kEventLeftHeld | kEventRightHeld | kEventBothPress |
                                 kEventBothHeld;

// The player as the edits stop it.
class PlayerAudio : public SampleEditAudio {
public:
    explicit PlayerAudio(SndPlayer* player) : m_player(player) {}
    void SetAudioRunning(bool on) override {
        if (m_player) m_player->SetAudioRunning(on);
    }
    void PostStop(uint8_t keep, uint32_t cut) override {
        if (m_player) m_player->PostStop(keep, cut);
    }
    void ReleaseTrack(int track) override {
        if (m_player) m_player->ReleaseTrack(track);
    }

private:
    SndPlayer* m_player;
};

// This table and kButtonRegion are read by the same index in UpdateSample, so an entry added to
// one needs its partner at the same place in the other.
constexpr SampleButton kButtonOf[] = {
    SampleButton::SelectAll, SampleButton::Deselect, SampleButton::Delete, SampleButton::Crop,
    SampleButton::Cut,       SampleButton::Copy,     SampleButton::Paste,
};
constexpr SampleEdRegion kButtonRegion[] = {
    SampleEdRegion::SelectAll, SampleEdRegion::Deselect, SampleEdRegion::Delete, SampleEdRegion::Crop,
    SampleEdRegion::Cut,       SampleEdRegion::Copy,     SampleEdRegion::Paste,
};

// The column of a value of s.
int Column(const Sample& s, uint64_t index) { return ColumnOfValue(index, s.GetLength(), s.GetChannels()); }

// The handle column of a loop point (short samples a little to the left, as drawn).
int HandleColumn(const Sample& s, uint32_t point) {
    // A short sample is placed by frame instead of by Column. A stereo point counts values of both
    // channels and is halved first: point 10 gives column 3 in stereo and 9 in mono.
    if (!IsShortSample(s.GetLength(), s.GetChannels())) return Column(s, point);
    return s.GetChannels() == 2 ? int(point / 2) - 2 : int(point) - 1;
}

void DrawMarker(GVideo& video, int column, uint32_t bmp) {
    const int surface = int(GetSkinBitmap(bmp, false));
    const int left = column - kMarkerLeft;
    // A marker wholly outside the panel is skipped, which leaves the clipped draws below a width
    // above zero.
    if (left >= kWaveColumns || left + kMarkerW <= 0) return;
    // At the left edge the hidden part of the picture is skipped: column 4 gives left = -5, so 15
    // pixels are drawn from picture column 5 on.
    if (left < 0) video.DrawSurfaceStrip(0, kWaveTop, -left, kMarkerW + left, surface);
    else if (left + kMarkerW > kWaveColumns) video.DrawSurfacePart(left, kWaveTop, kWaveColumns - left, kWaveBottom - kWaveTop + 2, surface, true);
    else video.DrawSurface(left, kWaveTop, surface);
}

}  // namespace

// There is a single anchor for the whole program. It is returned by reference so that a selection
// step can move it, and it keeps its value between mouse events and when the current sample
// changes.
uint32_t& SampleSelectionAnchor() {
    static uint32_t anchor = 0;
    return anchor;
}

// The edit keys reach RunKey from construction on, not only while the screen is shown.
GSampleEdScreen::GSampleEdScreen() : InstrumentScreen(ScreenId::SampleEd) { SetSampleEditHandler(RunKey); }

GSampleEdScreen::~GSampleEdScreen() {
    // The handler is cleared only if it is still this one, so one installed later by other code
    // stays in place.
    if (GetSampleEditHandler() == RunKey) SetSampleEditHandler(nullptr);
}

void GSampleEdScreen::Run(SampleButton b) {
    const ScreenContext c = Context();
    Instrument* ins = CurrentInstrument();
    // The four zeros are the slots filled in below. They stay 0 without an editor, but then the
    // sample is null and the instrument flag false as well.
    SampleEditTarget t{CurrentSample(), ins != nullptr, CurrentSong(), 0, 0, 0, 0};
    if (c.editor) {
        // The editor numbers instruments from 1 and the target from 0, so "no instrument" becomes
        // -1. Sample slots count from 0 in both and are copied as they are.
        t.instrument = int(c.editor->GetCurInstrument()) - 1;
        t.sampleSlot = int(c.editor->GetCurSample());
        t.sourceInstrument = int(c.editor->GetSourceInstrument()) - 1;
        t.sourceSample = int(c.editor->GetSourceSample());
    }
    // The adapter lives only for this call.
    PlayerAudio audio(c.player);
    RunSampleButton(b, t, audio);
}

void GSampleEdScreen::RunKey(SampleEditOp op) {
    switch (op) {
    case SampleEditOp::SelectAll: Run(SampleButton::SelectAll); break;
    case SampleEditOp::Cut: Run(SampleButton::Cut); break;
    case SampleEditOp::Copy: Run(SampleButton::Copy); break;
    case SampleEditOp::Paste: Run(SampleButton::Paste); break;
    case SampleEditOp::Crop: Run(SampleButton::Crop); break;
    }
}

void GSampleEdScreen::DrawBackground() {
    DrawLayoutBackground();
    GVideo* video = Context().video;
    Sample* s = CurrentInstrument() ? CurrentSample() : nullptr;
    if (!video || !s) return;
    const uint32_t length = s->GetLength();
    if (s->HasSelection()) {
        int xs = Column(*s, s->m_nSelStart), xe = Column(*s, s->m_nSelEnd);
        if (xs < kWaveColumns && xe < kWaveColumns) {
            // A selection that falls within one column would have no width, so it is widened to
            // one: 100 to 100 becomes 100 to 101. On the last column the start moves left instead,
            // to stay inside the panel.
            if (xe == xs) {
                if (xs == kWaveLastColumn) --xs;
                else ++xe;
            }
            // A selection whose end lies left of its start is not drawn.
            if (xe > xs)
                video->DrawSurfaceArea(xs, kWaveTop, originX, originY, xe - xs, kWaveBottom - kWaveTop, pressedBitmap,
                                       false);
        }
    }
    // The markers come after the selection so that its highlight does not cover them. An empty
    // sample has no columns to place them on.
    if (s->GetLoopType() != kLoopNone && length > 0) {
        DrawMarker(*video, Column(*s, s->GetLoopStart()), kBmpLoopStart);
        DrawMarker(*video, Column(*s, s->GetLoopEnd()), kBmpLoopEnd);
    }
}

void GSampleEdScreen::DrawOverlay() {
    const ScreenContext c = Context();
    Sample* s = CurrentInstrument() ? CurrentSample() : nullptr;
    if (!c.video || !s || !s->GetData() || s->GetLength() == 0) return;
    GVideo& video = *c.video;
    const uint32_t colour = GetSkinColours().linesColour;
    const float* v = s->GetData();
    const uint32_t length = s->GetLength();
    const bool stereo = s->GetChannels() == 2;
    if (stereo) {
        video.DrawLine(0, kLeftCentre, kWaveLastColumn, kLeftCentre, colour);
        video.DrawLine(0, kRightCentre, kWaveLastColumn, kRightCentre, colour);
    }
    // The voices' play positions (none over a short sample).
    if (!IsShortSample(length, s->GetChannels()) && c.player && c.editor) {
        const SndEngine& engine = c.player->GetEngine();
        const SampleBlock* block = s->m_pData->GetBlock();
        const int32_t current = int32_t(c.editor->GetCurInstrument());
        // Without a block there is nothing to compare the voices with, and the loop does not run.
        for (int t = 0; t < kPlayerTracks && block; ++t) {
            // The track's instrument counts from 0 and the editor's from 1: track instrument 4
            // matches current instrument 5.
            if (!c.player->IsTrackSounding(t) || c.player->GetTrackInstrument(t) + 1 != current) continue;
            for (int k = 0; k < kMaxVoices; ++k) {
                const ShownVoice voice = engine.Shown().Voice(t, k);
                // Comparing blocks leaves out voices that play another sample of the same
                // instrument.
                if (voice.block != block || !voice.pos) continue;
                const float* values = block->GetValues();
                // The position must lie within the sample's values before it is turned into an
                // index; the end itself is already outside.
                if (voice.pos < values || voice.pos >= values + length) continue;
                const int x = Column(*s, uint64_t(voice.pos - values));
                video.DrawLine(x, kWaveTop, x, kWaveBottom, colour);
            }
        }
    }
    // The point buffers are static, so they take no stack space and are overwritten by the next
    // call. The right one is drawn only for a stereo sample.
    static int32_t left[kWaveColumns][2], right[kWaveColumns][2];
    const int n = WavePoints(v, length, s->GetChannels(), left, right);
    video.DrawPolyline(left, n, colour);
    if (stereo) video.DrawPolyline(right, n, colour);
}

void GSampleEdScreen::Update() {
    Sample* s = CurrentInstrument() ? CurrentSample() : nullptr;
    if (s) UpdateSample(*s);
    // The parameters are indexed by region number, which gives a button its own slot. What data0
    // holds depends on the callback: a SampleButton for OnButton, a loop type for OnLoopType and a
    // step for OnLoopStep.
    WidgetParams& conv = m_buttonParams[size_t(SampleEdRegion::Convert)];
    WidgetParams& convw = m_buttonParams[size_t(SampleEdRegion::ConvertWords)];
    conv.data0 = uint32_t(SampleButton::Convert);
    convw.data0 = uint32_t(SampleButton::ConvertWords);
    conv.flags = convw.flags = kEventRelease;
    // The convert buttons and the exit are registered even without a sample, unlike the widgets of
    // UpdateSample.
    AddRegionAt(size_t(SampleEdRegion::Convert), OnButton, &conv);
    AddRegionAt(size_t(SampleEdRegion::ConvertWords), OnButton, &convw);
    AddExitRegion();
}

void GSampleEdScreen::UpdateSample(Sample& s) {
    char text[32];
    if (s.IsClone()) {
        // The source is stored from 0 and shown from 1, and numbers above 254 show as 00: a stored
        // 253 reads FE, a stored 254 reads 00.
        const int source = s.GetCloneSourceInstrument() + 1;
        std::snprintf(text, sizeof text, "Instr. Source: %02X", unsigned(source > kMaxCloneSource ? 0 : source));
        DrawStdText(10, 538, text);
        std::snprintf(text, sizeof text, "Sample Source: %02i", s.GetCloneSourceSample());
        DrawStdText(10, 556, text);
        WidgetParams& p = m_buttonParams[size_t(SampleEdRegion::DoClone)];
        p.data0 = uint32_t(SampleButton::DoClone);
        p.flags = kEventRelease;
        AddRegionAt(size_t(SampleEdRegion::DoClone), OnButton, &p);
    }
    // The place in this array is the loop type itself, passed to SetLoopType and compared for the
    // lit state, so the order must follow the loop type numbers.
    const SampleEdRegion types[3] = {SampleEdRegion::LoopNone, SampleEdRegion::LoopForward, SampleEdRegion::LoopPingPong};
    for (int k = 0; k < 3; ++k) {
        WidgetParams& p = m_buttonParams[size_t(types[k])];
        p.data0 = uint32_t(k);
        p.flags = kEventRelease;
        AddRegionAt(size_t(types[k]), OnLoopType, &p, s.GetLoopType() == k);
    }
    // The index is cast to LoopStep in OnLoopStep, so this order must match that enum.
    const SampleEdRegion steps[4] = {SampleEdRegion::LoopStartUp, SampleEdRegion::LoopStartDown,
                                     SampleEdRegion::LoopEndUp, SampleEdRegion::LoopEndDown};
    for (int k = 0; k < 4; ++k) {
        WidgetParams& p = m_buttonParams[size_t(steps[k])];
        p.data0 = uint32_t(k);
        p.flags = kEventRelease | kEventRightHeld;
        AddRegionAt(size_t(steps[k]), OnLoopStep, &p);
    }
    std::snprintf(text, sizeof text, "%07X", unsigned(s.GetLoopStart()));
    DrawStdText(46, 536, text);
    std::snprintf(text, sizeof text, "%07X", unsigned(s.GetLoopEnd()));
    DrawStdText(46, 556, text);

    GWidgets& w = Widgets();
    // The handles and the waveform are registered only in widget mode 0, while the layout buttons
    // around them are added in any mode.
    if (w.Mode() == 0) {
        if (s.GetLoopType() != kLoopNone && s.GetLength() > 0) {
            const int xs = HandleColumn(s, s.GetLoopStart()), xe = HandleColumn(s, s.GetLoopEnd());
            // The start handle sits at the top and the end handle at the bottom, so two loop
            // points on the same column do not share one spot.
            const int tops[2] = {kWaveTop, kWaveBottom - 18};
            const int columns[2] = {xs, xe};
            for (int k = 0; k < 2; ++k) {
                WidgetParams& p = m_markerParams[k];
                p.data0 = uint32_t(k);
                p.flags = kMarkerEvents;
                p.repeatDelay = 0;
                // Held inside the waveform panel at the frame's edges.
                w.AddRegion(std::max(columns[k] - kHandleHalf, 0), tops[k], std::min(columns[k] + kHandleHalf, kWaveColumns),
                            tops[k] + 2 * kHandleHalf, OnLoopMarker, OnLoopMarkerDrag, &p);
            }
        }
        m_waveParams.flags = kWaveEvents;
        m_waveParams.repeatDelay = 0;
        w.AddRegion(0, kWaveTop, kWaveLastColumn, kWaveBottom, OnWave, OnWaveDrag, &m_waveParams);
    }
    for (size_t k = 0; k < std::size(kButtonOf); ++k) {
        WidgetParams& p = m_buttonParams[size_t(kButtonRegion[k])];
        p.data0 = uint32_t(kButtonOf[k]);
        p.flags = kEventRelease;
        AddRegionAt(size_t(kButtonRegion[k]), OnButton, &p);
    }
}

int GSampleEdScreen::OnButton(WidgetParams* p) {
    Run(SampleButton(p->data0));
    return 1;
}

int GSampleEdScreen::OnLoopType(WidgetParams* p) {
    Sample* s = CurrentInstrument() ? CurrentSample() : nullptr;
    // Types above ping-pong are ignored, which also keeps the cast to uint8_t from cutting a large
    // number down to a valid one.
    if (s && p->data0 <= kLoopPingPong) s->SetLoopType(uint8_t(p->data0));
    return 1;
}

int GSampleEdScreen::OnLoopStep(WidgetParams* p) {
    Sample* s = CurrentInstrument() ? CurrentSample() : nullptr;
    // The remainder keeps the cast within the four steps.
    if (s) StepLoop(*s, LoopStep(p->data0 % 4));
    return 1;
}

// A press arrives relative to its region and a drag in frame coordinates. Adding the region's left
// edge makes them alike: left 90 and relX 12 give x = 102.
int GSampleEdScreen::OnLoopMarker(WidgetParams* p) { return OnLoopMarkerDrag(p, p->regionLeft + p->relX, 0, nullptr); }

int GSampleEdScreen::OnLoopMarkerDrag(WidgetParams* p, int x, int, int*) {
    Sample* s = CurrentInstrument() ? CurrentSample() : nullptr;
    if (!s) return 1;
    // data0 is the marker's number from UpdateSample, 0 for the loop start and 1 for the end.
    if (p->data0 == 0) SetLoopStartFromColumn(*s, x);
    else SetLoopEndFromColumn(*s, x);
    return 1;
}

int GSampleEdScreen::OnWave(WidgetParams* p) { return OnWaveDrag(p, p->regionLeft + p->relX, 0, nullptr); }

int GSampleEdScreen::OnWaveDrag(WidgetParams* p, int x, int, int*) {
    Sample* s = CurrentInstrument() ? CurrentSample() : nullptr;
    if (!s) return 1;
    // A button counts whether it has just gone down or is being held, so a press and the drag that
    // follows take the same path.
    const bool right = p->rightEvent || p->rightHeld;
    const bool left = p->leftEvent || p->leftHeld;
    // The anchor goes in by reference and carries the selection's fixed point from one event to
    // the next; x becomes a sample position first.
    SelectionStep(*s, SampleSelectionAnchor(), SelectionPosition(x, s->GetLength(), s->GetChannels()),
                  p->pressedState != 0, left, right);
    return 1;
}
