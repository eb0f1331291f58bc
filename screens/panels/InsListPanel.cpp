/*
 * Shows a page of instruments, synths or effects with the current instrument's samples, and
 * handles clicks on them. DrawBackground measures the bus levels and paints highlights, lamps and
 * meters; Update finishes an ended rename, prints the rows and registers the regions, whose
 * callbacks edit the song, the player or GMain. A single region covers a whole list, so callbacks
 * find the row from the pointer's offset. Instruments, samples and the title are renamed in place,
 * while effect and synth names pass through the shared g_nameEntry. Both drawing passes stop
 * without an editor, a player or a pressed picture.
 */
#include "screens/panels/InsListPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/config/GConfig.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/shell/Window.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/mixer/MixChannel.h"
#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "engine/player/SndPlayer.h"
#include "platform/timer/Timer.h"
#include "screens/BlockFrames.h"
#include "screens/ScreenContext.h"
#include "screens/panels/BusLevels.h"

namespace {

enum InsListBitmap : uint32_t { kBmSynthIcon = 70, kBmMidiIcon = 71 };

constexpr int kRowPitch = 15;
constexpr int kListTop = 4, kSampleTop = 130;
constexpr int kHighlightX = 547, kHighlightW = 184, kHighlightH = 16;
constexpr int kSourceX = 523, kSourceW = 20;
constexpr int kIconX = 703;
constexpr int kNumberX = 524, kNameX = 550;
constexpr int kNameChars = 22, kNameCharsWithIcon = 19, kSampleNameChars = 24;
constexpr int kTitleChars = 28;
constexpr int kMidiLamps = 16;
// EffectBlockLevel halves the point index, so 200 points cover reference frames 0 to 99, each read
// twice.
constexpr int kFxPeakPoints = 200;   // two a reference frame
static_assert(kFxPeakPoints / 2 <= int(kShownReferenceFrames), "the effect meters read published frames");
constexpr int kFxMeterMax = 39;
constexpr int kMasterMax = 500;
constexpr int kListEvents = kEventRightPress | kEventLeftHeld | kEventHeldOutsideCalls;
// A click steps once on release; the right button held repeats.
constexpr uint32_t kSampleScrollEvents = kEventRightHeld | kEventRelease;
// The product is about 50.3, so a peak of 1.0 lies beyond the 39-pixel meter, which is already
// full at a peak of about 0.78.
constexpr float kFxLevelScale = 32768.0f * 50.0f * 3.07163e-5f;

// The values double as indexes: kToggleRegions, m_toggleParams and the lit array in UpdateToggles
// must keep this same order, or a button would show or switch another one's state.
enum class Toggle : uint32_t { Play, Rec, Solo, SoloChannel, Panic, Colors, WindowMode };
constexpr InsListRegion kToggleRegions[] = {InsListRegion::Play,  InsListRegion::Rec,    InsListRegion::Solo,
                                            InsListRegion::SoloChannel, InsListRegion::Panic,
                                            InsListRegion::Colors, InsListRegion::WindowMode};

// At most size - 1 characters of text, ended.
void CopyClipped(char* out, size_t size, const char* text) {
    // The size must be at least 1, since size - 1 is unsigned and would wrap for 0. Longer text is
    // cut, never overrun: a 64-byte buffer keeps 63 characters.
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

const LayoutRegion& At(InsListRegion r) { return RegionAt(kInsListLayout, r); }

// An offset of 47 gives row 3. The clamp matters because held events also arrive with the pointer
// outside the area, where the offset may be negative or past the last row.
int RowOf(const WidgetParams* p, int rows) { return std::clamp(p->relY / kRowPitch, 0, rows - 1); }

// The list the rows show: the one the list keys act on.
EditList ListOf(const GMain& main) { return main.GetActiveList(); }

bool CtrlHeld(const ScreenContext& ctx) { return ctx.manager && ctx.manager->ctrlDown; }

// Splits a 0xRRGGBB value into its bytes for the video's own pixel format; without a video the
// result is 0.
uint32_t ScreenColour(const ScreenContext& ctx, uint32_t rgb) {
    return ctx.video ? ctx.video->PackColour(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)) : 0;
}

bool ShowsInstrumentColours(const ScreenContext& ctx) {
    return ctx.config && ctx.config->HasFlag(GConfig::SHOW_INSTR_COLORS);
}

// The first index of the shown page of a list.
int PageStart(const GMain& main, EditList list) {
    switch (list) {
    case EditList::Synths: return int(main.GetSynthBlock()) * kListRows;
    case EditList::Effects: return int(main.GetEffectBlock()) * kListRows;
    case EditList::Instruments: break;
    }
    return int(main.GetInstrBlock()) * kListRows;
}

MultiFx* EffectAt(SndPlayer& player, int slot) {
    // Slots outside the table give null, so callers can pass the index of any row on a page.
    return slot >= 0 && slot < kEffectSlotCount ? player.GetEngine().GetEffect(slot) : nullptr;
}

// Effects and synths are renamed through their host object: the panel edits
// a copy, shows it in the row while the entry runs, and hands it to the
// object that was renamed once the entry ends (Enter, Escape, a click, or
// another entry), so the caret drawn into the copy never reaches the name.
struct NameEntry {
    EditList list = EditList::Instruments;
    int index = -1;
    const void* host = nullptr;
    char text[256] = {};
};
// One entry serves both lists, so only one hosted rename can run at a time; an index of -1 means
// that none does.
NameEntry g_nameEntry;

Synth* SynthAt(SndPlayer& player, int slot) { return player.GetSong()->GetSynth(slot); }

// Slot and list alone are not enough: the running text entry must also be the one on this buffer,
// otherwise the row shows the object's own name.
bool EditsHostedName(EditList list, int index) {
    return g_nameEntry.index == index && g_nameEntry.list == list && EditedText() == g_nameEntry.text;
}

// Gives the copy to the object still in the renamed slot, and ends the entry.
void HandOverHostedName(SndPlayer& player) {
    // With no rename pending this does nothing, so it may be called at any time.
    if (g_nameEntry.index < 0) return;
    if (g_nameEntry.list == EditList::Effects) {
        MultiFx* fx = EffectAt(player, g_nameEntry.index);
        // The object now in the slot must be the one whose name was copied. If the slot was
        // replaced or emptied during the entry, the text is dropped instead of naming the
        // newcomer.
        if (fx && fx == g_nameEntry.host) fx->SetName(g_nameEntry.text);
    } else {
        Synth* synth = SynthAt(player, g_nameEntry.index);
        if (synth && synth == g_nameEntry.host) synth->SetName(g_nameEntry.text);
    }
    // Clearing the entry makes the next call a no-op, so a name is handed over once.
    g_nameEntry.index = -1;
    g_nameEntry.host = nullptr;
}

void HandOverEndedName(SndPlayer& player) {
    // A rename has ended when the text entry no longer works on this buffer. Nothing reports that
    // moment, so Update polls for it.
    if (g_nameEntry.index >= 0 && EditedText() != g_nameEntry.text) HandOverHostedName(player);
}

void BeginHostedNameEntry(WidgetParams* p, SndPlayer& player, EditList list, int index, const void* host,
                          const char* name) {
    // This must come first: the buffer may still hold the text of an earlier rename, which the
    // copy below would overwrite.
    HandOverHostedName(player);
    g_nameEntry.list = list;
    g_nameEntry.index = index;
    g_nameEntry.host = host;
    // The copy is cut to the length the text entry allows, and an object without a name starts
    // with an empty text.
    CopyClipped(g_nameEntry.text, kMaxEditChars + 1, name ? name : "");
    GWidgets::BeginTextEdit(p, g_nameEntry.text);
}

int EffectRowClick(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return 0;
    const int row = RowOf(p, kListRows);
    const int index = PageStart(*ctx.editor, EditList::Effects) + row;
    // The selection counts rows within the block from 1, while the slot index used for the lookup
    // counts from 0.
    ctx.editor->SelectEffectInBlock(uint32_t(row + 1));
    MultiFx* fx = EffectAt(*ctx.player, index);
    if (p->rightJustHeld && fx) BeginHostedNameEntry(p, *ctx.player, EditList::Effects, index, fx, fx->GetName());
    return 0;
}

int InstrumentRowClick(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return 0;
    GMain& main = *ctx.editor;
    SndPlayer& player = *ctx.player;
    const int row = RowOf(p, kListRows);
    const int k = row + 1;
    const int index = PageStart(main, EditList::Instruments) + row;
    const bool ctrl = CtrlHeld(ctx);
    if (!ctrl) main.SelectInstrInBlock(uint32_t(k));
    if (p->rightJustHeld) {
        // With Ctrl the row is not selected, so the instrument named is the current one.
        const int slot = ctrl ? int(main.GetCurInstrument()) - 1 : index;
        // Naming an empty slot creates its instrument first, so there is a buffer to type into.
        // The entry then edits the song's own name directly.
        if (Instrument* ins = EnsureInstrument(player, slot)) GWidgets::BeginTextEdit(p, ins->m_szName);
        return 0;
    }
    // The row the press was on: the pointer's offset less its movement since.
    const int pressY = p->relY - p->dragY;
    // With relY 32 and a movement of 4 the press was at 28, so the pointer went from row 1 to row
    // 2 and nothing is coloured. The tests for negative offsets are needed because -5 / 15 is 0 in
    // C++ and would pass for the first row.
    const bool onPressedRow = p->relY >= 0 && p->relX >= 0 && pressY >= 0 && p->relY / kRowPitch == pressY / kRowPitch;
    if (p->leftHeld && ctrl && onPressedRow) {
        // The horizontal position picks the hue. An empty slot is not filled here; it just gets no
        // colour.
        if (Instrument* ins = player.GetSong()->GetInstrument(index)) ins->m_nColour = RowDragColour(p->relX);
    }
    return 0;
}

WidgetCallback RowClickOf(EditList list) {
    switch (list) {
    case EditList::Synths: return SynthRowClick;
    case EditList::Effects: return EffectRowClick;
    case EditList::Instruments: break;
    }
    return InstrumentRowClick;
}

int ListStripCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return 0;
    const int row = RowOf(p, kListRows);
    // A plain click chooses the source instrument, and with Ctrl the same strip sets the row's
    // instrument to the source grey instead.
    if (!CtrlHeld(ctx)) {
        ctx.editor->SetSourceInstrument(uint32_t(row + 1));
        return 0;
    }
    if (Instrument* ins = ctx.player->GetSong()->GetInstrument(PageStart(*ctx.editor, EditList::Instruments) + row))
        ins->m_nColour = kSourceGrey;
    return 0;
}

int MuteCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return 0;
    SndPlayer& player = *ctx.player;
    // UpdateList writes the absolute index of the row into data0 every frame, so the button
    // follows the page without knowing about it.
    const int index = int(p->data0);
    switch (ListOf(*ctx.editor)) {
    case EditList::Instruments:
        if (Instrument* ins = player.GetSong()->GetInstrument(index)) {
            ins->SetMuted(!ins->IsMuted());
            // The instrument's mute is kept in two places; the player is told the value just
            // stored, so that the two agree.
            player.SetInstrumentMuted(index, ins->IsMuted());
        }
        break;
    case EditList::Synths:
        if (Synth* synth = player.GetSong()->GetSynth(index)) synth->m_bMute = !synth->m_bMute;
        break;
    case EditList::Effects:
        if (MultiFx* fx = EffectAt(player, index)) fx->m_bMute = !fx->m_bMute;
        break;
    }
    return 0;
}

int SampleRowCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return 0;
    GMain& main = *ctx.editor;
    // Samples count from 0, unlike instruments, so the scroll offset plus the row is already the
    // slot.
    const uint32_t slot = main.instrListScroll + uint32_t(RowOf(p, kSampleRows));
    main.SetCurSample(slot);
    // Any click selects; only a right press goes on to rename. A current instrument of 0 means
    // none is chosen, and subtracting 1 from it would not give a slot.
    if (!p->rightJustHeld || main.GetCurInstrument() == 0) return 0;
    Instrument* ins = EnsureInstrument(*ctx.player, int(main.GetCurInstrument()) - 1);
    if (!ins) return 0;
    Sample* sample = ins->GetSample(int(slot));
    if (!sample) {
        sample = new (std::nothrow) Sample();
        if (!sample) return 0;
        // The sample is allocated before the hold, so the audio stops only while it is put into
        // the instrument.
        SndPlayer::AudioHold hold(*ctx.player);
        ins->SetSample(int(slot), sample, true);
    }
    GWidgets::BeginTextEdit(p, sample->m_szName);
    return 0;
}

int SampleStripCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (ctx.editor) ctx.editor->SetSourceSample(ctx.editor->instrListScroll + uint32_t(RowOf(p, kSampleRows)));
    return 0;
}

int SampleScrollButtonCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor) return 0;
    // Buttons and bar write instrListScrollNext, while the rows and their callbacks read
    // instrListScroll, so a click here does not shift the rows at once.
    uint32_t& next = ctx.editor->instrListScrollNext;
    if (p->data0 == 0)
        next = next > 0 ? next - 1 : 0;
    else
        next = std::min(next + 1, kSampleScrollMax);
    return 0;
}

// The fraction is scaled to 0 to kSampleScrollMax and capped there, so a value above 1 cannot
// scroll past the end.
int SampleScrollBarCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (ctx.editor)
        ctx.editor->instrListScrollNext = uint32_t(std::min(p->fracY * float(kSampleScrollMax), float(kSampleScrollMax)));
    return 0;
}

int TitleCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (ctx.player && p->rightJustHeld) GWidgets::BeginTextEdit(p, ctx.player->GetSong()->m_szTitle);
    return 0;
}

int BankCallback(WidgetParams*) {
    const ScreenContext ctx = Context();
    // Bit 3 of the block number is the bank and the low three bits are the block within it.
    // Flipping the bit keeps the block: 5 becomes 13, and 13 becomes 5.
    if (ctx.editor) ctx.editor->SetInstrBlock(ctx.editor->GetInstrBlock() ^ 8u);
    return 0;
}

int BlockCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    // The bank bit is kept and the low bits are replaced: in block 13, button 2 gives 8 + 2 = 10.
    if (ctx.editor) ctx.editor->SetInstrBlock((ctx.editor->GetInstrBlock() & ~7u) + p->data0);
    return 0;
}

int ToggleCallback(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return 0;
    GMain& main = *ctx.editor;
    SndPlayer& player = *ctx.player;
    switch (Toggle(p->data0)) {
    case Toggle::Play:
        if (player.IsPlaying())
            player.PostStop(0, 1);
        else
            player.PostPlay(0);
        break;
    case Toggle::Rec: main.ToggleEditMode(); break;
    case Toggle::Solo: main.ToggleSolo(); break;
    case Toggle::SoloChannel: main.ToggleSoloChannel(); break;
    case Toggle::Panic: player.StopAndResetPlugins(); break;
    case Toggle::Colors:
        // The exclusive or flips this one flag and leaves the other settings in the word as they
        // are.
        if (ctx.config) ctx.config->flags ^= GConfig::SHOW_INSTR_COLORS;
        break;
    case Toggle::WindowMode:
        if (ctx.manager) ctx.manager->ToggleWindowMode();
        break;
    }
    return 0;
}

// The channel function of the hue: rises over the first quarter, full over
// the second, falls over the third, dark over the last.
float HueChannel(float x) {
    while (x > 1.0f) x -= 1.0f;
    while (x < 0.0f) x += 1.0f;
    // The pieces join without a jump: the rise reaches 1 at 0.25, and the fall starts from 1 at
    // 0.5 and reaches 0 at 0.75.
    if (x <= 0.25f) return 4.0f * x;
    if (x <= 0.5f) return 1.0f;
    if (x <= 0.75f) return 4.0f * (0.75f - x);
    return 0.0f;
}

}  // namespace

uint32_t HueToColour(float h) {
    // Adding or subtracting 1 never changes an infinity, so the wrapping loops of HueChannel would
    // not end.
    if (!std::isfinite(h)) h = 0.0f;
    // The three channels read one curve at offsets of about a third. For h = 0 red reads 0.33 and
    // is full, green reads 0.66 and gives 91, and blue is 0: 0xFF5B00.
    const uint32_t r = uint32_t(HueChannel(h + 0.33f) * 255.0f);
    const uint32_t g = uint32_t(HueChannel(h + 0.66f) * 255.0f);
    const uint32_t b = uint32_t(HueChannel(h) * 255.0f);
    return r << 16 | g << 8 | b;
}

// Positions left of the row count as hue 0 and those past kHueSpan as hue 1; the curve repeats
// after 1, so both ends give the same colour.
uint32_t RowDragColour(int x) { return HueToColour(std::clamp(float(x) / kHueSpan, 0.0f, 1.0f)); }

// A stored time of 0 means that nothing has happened yet. The unsigned difference stays right when
// the millisecond counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
bool LampLit(uint32_t now, uint32_t last) { return last != 0 && now - last < kLampMs; }

float EffectBlockLevel(const ShownBlock* block, int32_t rate) {
    if (!block) return 0.0f;
    float peak = 0.0f;
    for (int j = 0; j < kFxPeakPoints; ++j) {
        // The index 2 * frame reads just the left sample of each pair, so the effect meter shows
        // the left side of the input.
        peak = std::max(peak, std::fabs(block->At(2 * size_t(BlockFrameAt(j / 2, rate)))));
    }
    return peak * kFxLevelScale;
}

// Returns the slot's instrument, making one with an empty first sample if the slot is free. Null
// means a slot out of range or no memory, and callers must test for it.
Instrument* EnsureInstrument(SndPlayer& player, int slot) {
    Song& song = *player.GetSong();
    if (Instrument* ins = song.GetInstrument(slot)) return ins;
    if (slot < 0 || slot >= kSongInstruments) return nullptr;
    Instrument* made = new (std::nothrow) Instrument();
    Sample* sample = new (std::nothrow) Sample();
    // Either allocation may fail alone. Deleting a null pointer does nothing, so both can be
    // released without asking which one it was.
    if (!made || !sample) {
        delete made;
        delete sample;
        return nullptr;
    }
    made->ResetKeyMap();
    made->SetSample(0, sample, true);
    // The instrument is complete, with key map and sample, before the audio is held, so the pause
    // lasts only for storing it in the song.
    SndPlayer::AudioHold hold(player);
    song.SetInstrument(uint16_t(slot), made);
    return song.GetInstrument(slot);
}

int SynthRowClick(WidgetParams* p) {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return 0;
    const int row = RowOf(p, kListRows);
    ctx.editor->SelectSynthInBlock(uint32_t(row + 1));
    const int index = PageStart(*ctx.editor, EditList::Synths) + row;
    Synth* synth = SynthAt(*ctx.player, index);
    // The row is selected on any click; the rename needs a right press and a synth in the slot,
    // because the entry is tied to that object.
    if (p->rightJustHeld && synth) BeginHostedNameEntry(p, *ctx.player, EditList::Synths, index, synth, synth->GetName());
    return 0;
}

GInsListLayoutPanel::GInsListLayoutPanel() {
    m_listParams.flags = m_stripParams.flags = m_sampleParams.flags = m_sampleStripParams.flags = kListEvents;
    // The index for these buttons is left out here because it depends on the page shown;
    // UpdateList fills it in.
    for (int k = 0; k < kListRows; ++k) m_muteParams[k].flags = kEventRelease;
    for (uint32_t d = 0; d < 2; ++d) {
        // Block 0 scrolls up and block 1 down: the callback tests for 0, and UpdateSamples gives
        // them to the matching buttons.
        m_scrollButtonParams[d].data0 = d;
        m_scrollButtonParams[d].flags = kSampleScrollEvents;
    }
    m_scrollBarParams.flags = kEventLeftHeld | kEventRightHeld | kEventHeldOutsideCalls;
    for (uint32_t t = 0; t < std::size(m_toggleParams); ++t) {
        m_toggleParams[t].data0 = t;
        m_toggleParams[t].flags = kEventRelease;
    }
    for (uint32_t b = 0; b < 8; ++b) {
        m_blockParams[b].data0 = b;
        m_blockParams[b].flags = kEventRelease;
    }
    m_bankParams.flags = kEventRelease;
    m_titleParams.flags = kEventLeftPress | kEventRightPress;
}

void GInsListLayoutPanel::DrawBackground() {
    DrawLayoutBackground();
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player) return;
    // Measured before the check for a video, so the shared table keeps moving for its other
    // readers even when this panel cannot paint. The master meters below need this frame's values.
    MeasuredBusLevels().Measure(ctx.player->GetEngine());
    if (!ctx.video || pressedBitmap < 0) return;
    DrawRows(*ctx.editor, *ctx.player, ListOf(*ctx.editor));
    DrawLampsAndMeters(*ctx.player);
}

void GInsListLayoutPanel::DrawRows(GMain& main, SndPlayer& player, EditList list) {
    // The video is dereferenced untested here and in DrawLampsAndMeters; DrawBackground calls both
    // only after checking it.
    GVideo& video = *Context().video;
    Song& song = *player.GetSong();
    const int start = PageStart(main, list);
    for (int k = 0; k < kListRows; ++k) {
        const int y = 3 + kRowPitch * k;
        const int index = start + k;
        bool highlight = false;
        switch (list) {
        case EditList::Instruments: {
            // Instruments and synths are numbered from 1 in the editor, hence index + 1, while the
            // current effect is compared with the plain index.
            highlight = uint32_t(index + 1) == main.GetCurInstrument();
            if (main.GetSourceInstrument() == uint32_t(index + 1))
                video.DrawSurfaceArea(kSourceX, y, originX, 1, kSourceW, kHighlightH, pressedBitmap, false);
            const Instrument* ins = song.GetInstrument(index);
            if (ins && ins->GetMidiSettings()[kMidiOn])
                video.DrawSurface(kIconX, y + 3, int(GetSkinBitmap(ins->m_bUseSongSynth ? kBmSynthIcon : kBmMidiIcon, false)));
            break;
        }
        case EditList::Synths: highlight = uint32_t(index + 1) == main.GetCurSynth(); break;
        case EditList::Effects: highlight = index == main.GetCurEffect(); break;
        }
        if (highlight) video.DrawSurfaceArea(kHighlightX, y, originX, 1, kHighlightW, kHighlightH, pressedBitmap, false);
    }
    // The sample rows are filled only for the instrument list, so the other lists get no sample
    // highlights either.
    if (list != EditList::Instruments) return;
    for (int j = 0; j < kSampleRows; ++j) {
        const int y = kSampleTop + kRowPitch * j;
        const uint32_t s = main.instrListScroll + uint32_t(j);
        if (s == main.GetCurSample())
            video.DrawSurfaceArea(kHighlightX, y, originX, 1, kHighlightW, kHighlightH, pressedBitmap, false);
        if (s == main.GetSourceSample())
            video.DrawSurfaceArea(kSourceX, y, originX, 1, kSourceW, kHighlightH, pressedBitmap, false);
    }
}

void GInsListLayoutPanel::DrawLampsAndMeters(SndPlayer& player) {
    GVideo& video = *Context().video;
    SndEngine& engine = player.GetEngine();
    // Lights a region by copying its left w pixels from the pressed picture. The width is capped
    // at the region's own, so a lamp asking for 50 never spills over, and 0 draws nothing.
    auto lit = [&](InsListRegion r, int w) {
        const LayoutRegion& g = At(r);
        if (w > 0) video.DrawSurfaceArea(originX + g.x, originY + g.y, originX, originY, std::min<int>(w, g.w), g.h, pressedBitmap, false);
    };
    bool synthNote = false;
    for (int t = 0; t < kMaxTrackChannels && !synthNote; ++t) {
        const MixChannel* ch = engine.GetTrackChannel(t);
        synthNote = ch && !ch->m_bMuted && ch->m_bMidiNoteOn && ch->m_nRoute > 127;
    }
    const uint32_t now = plat::TimeGetTime();
    bool midiIn = false, midiOut = false;
    // All the entries share one lamp per direction: it is lit if any of them was active within the
    // last kLampMs.
    for (int i = 0; i < kMidiLamps; ++i) {
        midiOut = midiOut || LampLit(now, engine.GetMidiOutLastSend(i));
        midiIn = midiIn || LampLit(now, engine.GetMidiInLastEvent(i));
    }
    if (synthNote) lit(InsListRegion::SynthLamp, 50);
    if (midiIn) lit(InsListRegion::MidiInLamp, 50);
    if (midiOut) lit(InsListRegion::MidiOutLamp, 50);
    for (int s = 0; s < kEffectSlotCount; ++s) {
        MultiFx* fx = engine.GetEffect(s);
        const bool on = fx && fx->m_bEnabled;
        const float level = on ? EffectBlockLevel(engine.Shown().EffectInput(s), engine.m_nSampleRate) : 0.0f;
        // The level is smoothed before the check for an enabled effect. A disabled one is fed 0
        // and decays, so switching it on again does not bring back an old peak.
        m_fxLevels[s] = SmoothLevel(m_fxLevels[s], level);
        if (!on) continue;
        lit(FxLampRegion(s), 10);
        // An enabled effect shows at least one pixel, even in silence.
        lit(FxMeterRegion(s), std::clamp(int(m_fxLevels[s]), 1, kFxMeterMax));
    }
    const BusLevelTable& levels = BusLevels();
    // The 0 to 500 scale becomes 0 to 50 pixels: level 249 gives 250 / 10 = 25, and silence gives
    // 1 / 10 = 0, so nothing is lit.
    lit(InsListRegion::MasterLeft, std::clamp(int(levels.Left(0) + 1.0f), 1, kMasterMax) / 10);
    lit(InsListRegion::MasterRight, std::clamp(int(levels.Right(0) + 1.0f), 1, kMasterMax) / 10);
}

void GInsListLayoutPanel::Update() {
    const ScreenContext ctx = Context();
    if (!ctx.editor || !ctx.player || originX < 0 || pressedBitmap < 0) return;
    GMain& main = *ctx.editor;
    SndPlayer& player = *ctx.player;
    // This has to run before the rows are printed, or a finished rename would show the old name
    // for one frame.
    HandOverEndedName(player);
    const EditList list = ListOf(main);
    UpdateList(main, player, list);
    UpdateSamples(main, player, list);
    UpdateToggles(main, player);
}

void GInsListLayoutPanel::UpdateList(GMain& main, SndPlayer& player, EditList list) {
    const ScreenContext ctx = Context();
    GFont& font = GetFont(FontId::Std);
    const SkinColours& colours = GetSkinColours();
    Song& song = *player.GetSong();
    const int start = PageStart(main, list);
    char text[64];
    for (int k = 0; k < kListRows; ++k) {
        const int y = kListTop + kRowPitch * k;
        const int index = start + k;
        bool exists = false, muted = false;
        uint32_t colour = colours.fontColour1;
        const char* name = nullptr;
        int chars = kNameChars;
        uint32_t nameColour = 0;
        if (list == EditList::Instruments) {
            const Instrument* ins = song.GetInstrument(index);
            exists = ins != nullptr;
            if (ins) {
                muted = ins->IsMuted();
                name = ins->GetName();
                // The icon is painted over the end of the row, so the name gets 19 characters
                // instead of 22.
                if (ins->GetMidiSettings()[kMidiOn]) chars = kNameCharsWithIcon;
                if (ShowsInstrumentColours(ctx)) nameColour = colour = ScreenColour(ctx, ins->m_nColour);
            }
        } else if (list == EditList::Synths) {
            Synth* synth = song.GetSynth(index);
            exists = synth != nullptr;
            if (synth) {
                muted = synth->m_bMute != 0;
                // While the rename runs the row shows the copy with its caret; the synth keeps its
                // old name until the hand-over.
                name = EditsHostedName(list, index) ? g_nameEntry.text : synth->GetName();
            }
        } else if (index < kEffectSlotCount) {
            MultiFx* fx = EffectAt(player, index);
            exists = fx != nullptr;
            if (fx) {
                muted = fx->m_bMute != 0;
                name = EditsHostedName(list, index) ? g_nameEntry.text : fx->GetName();
            }
        }
        // The effect table may end inside a page. Rows past it get no number, name or mute button.
        if (list == EditList::Effects && index >= kEffectSlotCount) continue;
        std::snprintf(text, sizeof text, "%02X", unsigned(index + 1));
        font.DrawTextColour(kNumberX, y, colour, text);
        if (name && *name) {
            CopyClipped(text, sizeof text, name);
            font.DrawTextClipped(kNameX, y, unsigned(chars), text, nameColour);
        }
        m_muteParams[k].data0 = uint32_t(index);
        // An empty slot's button is shown in the same state as a muted one.
        AddLayoutRegion(At(MuteRegion(k)), MuteCallback, &m_muteParams[k], muted || !exists);
    }
    // The callback is chosen anew each frame, so the same area follows a change of list.
    AddLayoutRegion(At(InsListRegion::ListArea), RowClickOf(list), &m_listParams);
    AddLayoutRegion(At(InsListRegion::ListStrip), ListStripCallback, &m_stripParams);
}

void GInsListLayoutPanel::UpdateSamples(GMain& main, SndPlayer& player, EditList list) {
    GFont& font = GetFont(FontId::Std);
    char text[64];
    if (list == EditList::Instruments) {
        // A current instrument of 0 means none; the sample numbers are still printed, just without
        // names.
        const Instrument* ins = main.GetCurInstrument() ? player.GetSong()->GetInstrument(int(main.GetCurInstrument()) - 1) : nullptr;
        for (int j = 0; j < kSampleRows; ++j) {
            const int y = kSampleTop + kRowPitch * j;
            const uint32_t s = main.instrListScroll + uint32_t(j);
            std::snprintf(text, sizeof text, "%02X", unsigned(s));
            font.DrawText(kNumberX, y, text);
            const Sample* sample = ins ? ins->GetSample(int(s)) : nullptr;
            if (sample && sample->GetName()[0]) {
                CopyClipped(text, sizeof text, sample->GetName());
                font.DrawTextClipped(kNameX, y, kSampleNameChars, text, 0);
            }
        }
    }
    AddLayoutRegion(At(InsListRegion::SampleArea), SampleRowCallback, &m_sampleParams);
    AddLayoutRegion(At(InsListRegion::SampleStrip), SampleStripCallback, &m_sampleStripParams);
    AddLayoutRegion(At(InsListRegion::SampleUp), SampleScrollButtonCallback, &m_scrollButtonParams[0]);
    AddLayoutRegion(At(InsListRegion::SampleDown), SampleScrollButtonCallback, &m_scrollButtonParams[1]);
    const LayoutRegion& bar = At(InsListRegion::SampleScroll);
    const int left = originX + bar.x, top = originY + bar.y;
    // Offsets run from 0 to kSampleScrollMax inclusive, which makes one position more than the
    // maximum.
    Widgets().AddScrollBar(left, top, left + bar.w, top + bar.h, int(kSampleScrollMax + 1), 0, int(main.instrListScroll),
                           SampleScrollBarCallback, 0, &m_scrollBarParams, pressedBitmap, originX, originY, 0);
}

void GInsListLayoutPanel::UpdateToggles(GMain& main, SndPlayer& player) {
    const ScreenContext ctx = Context();
    // Panic and the window mode are single actions without a state to show, so their entries stay
    // false.
    const bool lit[] = {player.IsPlaying(), main.IsEditMode(), main.IsSolo(), main.IsSoloChannel(), false,
                        ShowsInstrumentColours(ctx), false};
    for (size_t t = 0; t < std::size(kToggleRegions); ++t)
        AddLayoutRegion(At(kToggleRegions[t]), ToggleCallback, &m_toggleParams[t], lit[t]);
    Song& song = *player.GetSong();
    // An empty title is not drawn, but its region is registered all the same, so a right press can
    // start one.
    if (song.GetTitle()[0]) {
        char text[kTitleChars + 1];
        CopyClipped(text, sizeof text, song.GetTitle());
        GetFont(FontId::Std).DrawTextClipped(originX + 4, 231, kTitleChars, text, 0);
    }
    AddLayoutRegion(At(InsListRegion::Title), TitleCallback, &m_titleParams);
    AddLayoutRegion(At(InsListRegion::Bank), BankCallback, &m_bankParams, (main.GetInstrBlock() & 8u) != 0);
    for (uint32_t b = 0; b < 8; ++b)
        AddLayoutRegion(At(BlockRegion(int(b))), BlockCallback, &m_blockParams[b], (main.GetInstrBlock() & 7u) == b);
}
