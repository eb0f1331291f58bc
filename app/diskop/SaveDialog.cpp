/*
 * Draws the save dialog and applies clicks on it to the shared SaveChoices record. Each draw
 * places the name field and the buttons from kSaveLayout, lights the buttons that match the
 * current choices, and puts the value a click stands for in the button's data0. The option
 * callbacks change nothing but SaveChoices, so the next draw shows the result. SaveDialogYes
 * instead closes the dialog and starts the save.
 */
#include "app/diskop/SaveDialog.h"

#include <cstdio>
#include <iterator>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/Screen.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/video/Font.h"
#include "layouts/SaveLayout.h"

namespace {

using R = SaveRegion;

const LayoutRegion& Region(SaveRegion r) { return RegionAt(kSaveLayout, r); }

// A button of the dialog: registered in the locked pass, drawn lit from the
// pressed picture in the blit pass when lit.
void Button(SaveRegion which, WidgetCallback callback, WidgetParams* params, uint32_t value, bool lit) {
    params->data0 = value;
    params->flags = kEventRelease;
    AddRegionAt(kSaveLayout.originX, kSaveLayout.originY, Region(which), callback, params,
                int(GetSkinBitmap(kBgSave + 1, false)), lit);
}

uint32_t g_nameScroll = 0;

}  // namespace

// For example, 44100 goes up to 48000 or down to 22050, 192000 going up stays 192000, and 12345,
// which matches no entry, leaves the loop unchanged.
uint32_t StepRenderRate(uint32_t rate, bool up) {
    const size_t n = std::size(kRenderRates);
    for (size_t i = 0; i < n; ++i) {
        if (kRenderRates[i] != rate) continue;
        if (up) return i + 1 < n ? kRenderRates[i + 1] : rate;
        return i > 0 ? kRenderRates[i - 1] : rate;
    }
    return rate;
}

// A null record or a format that is not offered leaves the earlier choice in place.
int SaveFormatButton(WidgetParams* p) {
    if (p && IsSaveFormatOffered(int(p->data0))) SaveChoices().format = int32_t(p->data0);
    return 0;
}

int OggFlagButton(WidgetParams* p) {
    if (p) SaveChoices().compression = p->data0 ? 1 : 0;
    return 0;
}

int BitsButton(WidgetParams* p) {
    if (p && p->data0 != 24) SaveChoices().renderBits = p->data0;
    return 0;
}

int SampleRateButton(WidgetParams* p) {
    if (p) SaveChoices().renderRate = StepRenderRate(SaveChoices().renderRate, p->data0 == 1);
    return 0;
}

int StemsButton(WidgetParams*) {
    SaveChoices().separateFiles = SaveChoices().separateFiles ? 0 : 1;
    return 0;
}

// The close comes first because the save may put its overwrite question into the same box, and
// closing afterwards would take that question down.
int SaveDialogYes(WidgetParams*) {
    CloseDialog();
    SaveSongAs();
    return 0;
}

void DrawSaveDialog() {
    GMain* const editor = DiskOpEditor();
    const SaveDialogChoices& c = SaveChoices();
    const int ox = kSaveLayout.originX, oy = kSaveLayout.originY;
    GFont& font = GetFont(FontId::Std);
    // The file name, and its field for typing another.
    static WidgetParams nameParams;
    const LayoutRegion& field = Region(R::NameField);
    if (editor) {
        font.DrawScrollingText(ox + field.x + 4, oy + field.y + 2, &g_nameScroll, 24, editor->songFileName);
        // The field is added only in widget mode 0, while the call that draws the name runs on
        // both passes.
        if (Widgets().Mode() == 0)
            Widgets().AddTextField(ox + field.x, oy + field.y, ox + field.x + field.w, oy + field.y + field.h,
                                   editor->songFileName, 0, &nameParams);
    }
    // Formats (MIDI is not offered: its toggle stays a label).
    static WidgetParams formatParams[kSaveFormatCount];
    const struct { SaveRegion region; SaveFormat format; } formats[] = {
        {R::SongToggle, kFormatNative}, {R::WavToggle, kFormatWavRender}, {R::XmToggle, kFormatXm},
        {R::ModToggle, kFormatMod},
    };
    // formatParams is indexed by format number, not by position in this table, so each button
    // keeps a record of its own.
    for (const auto& f : formats)
        Button(f.region, SaveFormatButton, &formatParams[f.format], uint32_t(f.format), c.format == f.format);
    // Samples as they stand or as Ogg Vorbis.
    static WidgetParams plainParams, oggParams;
    // Every value but 1 lights the plain button, so exactly one of the pair is lit.
    Button(R::PlainToggle, OggFlagButton, &plainParams, 0, c.compression != 1);
    Button(R::OggToggle, OggFlagButton, &oggParams, 1, c.compression == 1);
    // Render bits (24 is not offered).
    static WidgetParams bitsParams[3];
    const struct { SaveRegion region; uint32_t bits; } bits[] = {{R::Bits32, 32}, {R::Bits16, 16}, {R::Bits8, 8}};
    for (size_t i = 0; i < std::size(bits); ++i)
        Button(bits[i].region, BitsButton, &bitsParams[i], bits[i].bits, c.renderBits == bits[i].bits);
    // Rate and its steps.
    char rate[16];
    // The width of 6 fits 192000 and pads shorter rates on the left, so 8000 gets two spaces; 16
    // bytes hold any 32-bit number.
    std::snprintf(rate, sizeof rate, "%6u", unsigned(c.renderRate));
    const LayoutRegion& rateLabel = Region(R::RateLabel);
    font.DrawText(ox + rateLabel.x + 113, oy + rateLabel.y + 2, rate);
    static WidgetParams upParams, downParams;
    Button(R::RateUp, SampleRateButton, &upParams, 1, false);
    Button(R::RateDown, SampleRateButton, &downParams, 0, false);
    static WidgetParams stemsParams;
    Button(R::SeparateFiles, StemsButton, &stemsParams, 0, c.separateFiles != 0);
    // Y and Enter save, N cancels, as the two buttons do.
    DialogState& d = GetDialogState();
    // Set again on each draw, so the keys answer this dialog whatever question filled the
    // callbacks before.
    d.yesCallback = SaveDialogYes;
    d.noCallback = ToggleDialog;
    static WidgetParams cancelParams, saveParams;
    Button(R::Cancel, ToggleDialog, &cancelParams, 0, false);
    Button(R::Save, SaveDialogYes, &saveParams, 0, false);
}
