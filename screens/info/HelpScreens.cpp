/*
 * Shows the help pages and the song information as scrollable text. Each Update makes sure the
 * line count belongs to the current text before it draws the lines that LayOutTextPage returns for
 * firstLine and sets up the scroll bar. The callbacks keep no screen pointer: they find the
 * manager or the screen again through the context and ask it to scroll or change page. Counting,
 * drawing and scrolling of one text must use the same page geometry, or the bar's range would not
 * match the lines.
 */
#include "screens/info/HelpScreens.h"

#include <cstdio>
#include <cstring>

#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/video/Font.h"
#include "engine/core/PackFile.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Song.h"
#include "screens/info/InfoServices.h"
#include "screens/info/TextPages.h"

const char* const kHelpEntries[kHelpPages] = {"data\\effects.txt", "data\\bugs.txt", "data\\faqs.txt"};

namespace {
// Text starts 4 pixels inside its panel or field.
constexpr int kTextInset = 4;
constexpr uint32_t kSteppingEvents = kEventLeftPress | kEventLeftHeld | kEventRightHeld;
constexpr uint32_t kBarEvents = kEventLeftHeld | kEventRightHeld | kEventHeldOutsideCalls;
constexpr size_t kLineChars = 128;
constexpr int kTitleChars = 32;  // the title field's width in Std characters
constexpr int kCountRowInset = 3;

// Null without a manager, or when the screen under that id is missing or of another class; the
// callbacks then do nothing.
template <typename S>
S* ScreenOf(ScreenId id) {
    const ScreenContext s = Context();
    return s.manager ? dynamic_cast<S*>(s.manager->Screen(id)) : nullptr;
}

// Draws each laid-out line in the font and colour of its style.
void DrawLines(const std::vector<TextLine>& lines, int x, uint32_t plainColour) {
    const SkinColours& colours = GetSkinColours();
    char line[kLineChars];
    for (const TextLine& l : lines) {
        // The laid-out text is not terminated, so it is copied, cut to at most 127 characters to
        // leave room for the NUL. The 74 and 51 column pages stay below that.
        const size_t n = l.length < kLineChars - 1 ? l.length : kLineChars - 1;
        std::memcpy(line, l.start, n);
        line[n] = 0;
        switch (l.style) {
        case LineStyle::Heading: GetFont(FontId::Bigger).DrawTextColour(x, l.y, colours.fontColour2, line); break;
        case LineStyle::Highlight: GetFont(FontId::Std).DrawTextColour(x, l.y, colours.fontColour2, line); break;
        case LineStyle::Plain: GetFont(FontId::Std).DrawTextColour(x, l.y, plainColour, line); break;
        }
    }
}

int HelpPageCallback(WidgetParams* p) {
    if (auto* s = ScreenOf<GHelpTextScreen>(ScreenId::Help)) s->ShowPage(HelpPage(p->data0));
    return 0;
}
// A scroll of the context's manager (nothing without one).
void Scroll(void (*scroll)(GScreenManager&)) {
    if (GScreenManager* manager = Context().manager) scroll(*manager);
}

int HelpUpCallback(WidgetParams*) { Scroll(HelpScrollUp); return 0; }
int HelpDownCallback(WidgetParams*) { Scroll(HelpScrollDown); return 0; }
int HelpBarCallback(WidgetParams* p) {
    if (auto* s = ScreenOf<GHelpTextScreen>(ScreenId::Help)) s->ScrollTo(p->fracY);
    return 0;
}
int SongInfoUpCallback(WidgetParams*) { Scroll(SongInfoScrollUp); return 0; }
int SongInfoDownCallback(WidgetParams*) { Scroll(SongInfoScrollDown); return 0; }
int SongInfoBarCallback(WidgetParams* p) {
    if (auto* s = ScreenOf<GSongInfoTextScreen>(ScreenId::SongInfo)) s->ScrollTo(p->fracY);
    return 0;
}

// The scroll bar of a text screen: one step per line that can scroll.
void AddTextScrollBar(const LayoutRegion& bar, int lineCount, const TextPageGeometry& page, int firstLine,
                      WidgetCallback callback, WidgetParams* params, int pressedBitmap) {
    params->flags = kBarEvents;
    params->repeatDelay = 0;
    const int limit = ScrollLimit(lineCount, page);
    // A text that fits has a limit of 0, but the bar still gets a range of 1. Dragging it moves
    // nothing, since ScrollTo works with the real limit.
    Widgets().AddScrollBar(bar.x, bar.y, bar.x + bar.w, bar.y + bar.h, limit > 0 ? limit : 1, 0, firstLine, callback,
                           0, params, pressedBitmap, 0, 0, 0xFFFFFFFFu);
}
}  // namespace

// Reads into a local array and moves it over only after all entries succeeded, so a failure
// halfway leaves m_texts as it was. Once loaded, later calls return at once, which keeps the
// pointers handed out by Text valid.
bool HelpTexts::Load(PackFile* data) {
    if (m_loaded) return true;
    if (!data) return false;
    std::array<std::string, kHelpPages> texts;
    for (size_t i = 0; i < kHelpPages; ++i) {
        if (!data->Select(kHelpEntries[i])) return false;
        std::string& t = texts[i];
        t.resize(data->SelectedSize());
        // An empty entry counts as read and needs no Read call.
        if (!t.empty() && !data->Read(t.data(), uint32_t(t.size()))) return false;
        t.resize(std::strlen(t.c_str()));  // a NUL inside ends the text
    }
    m_texts = std::move(texts);
    m_loaded = true;
    return true;
}

// A new page starts at its top. The recount has to come after m_page is set, because it takes the
// text of that page.
void GHelpTextScreen::ShowPage(HelpPage page) {
    m_page = page;
    firstLine = 0;
    Recount();
}

void GHelpTextScreen::ScrollTo(float fraction) { firstLine = ScrollFromFraction(lineCount, kHelpPage, fraction); }

void GHelpTextScreen::Recount() {
    m_countedText = m_texts.Text(m_page);
    lineCount = CountTextLines(m_countedText, kHelpPage);
}

void GHelpTextScreen::Update() {
    const ScreenContext s = Context();
    // Tried on each Update until it succeeds; until then Text returns null, and the buttons work
    // without any text drawn.
    if (!m_texts.IsLoaded()) m_texts.Load(s.data);
    // The address changes from null when the load succeeds, so the lines are counted then.
    // ShowPage recounts by itself, so a page change does not end up here.
    if (m_texts.Text(m_page) != m_countedText) Recount();

    // In the order of HelpPage: the index goes into data0, and HelpPageCallback casts it back to a
    // page.
    static const HelpRegion kPageRegions[kHelpPages] = {HelpRegion::EffectsToggle, HelpRegion::BugsToggle,
                                                        HelpRegion::FaqsToggle};
    for (size_t i = 0; i < kHelpPages; ++i) {
        m_pageParams[i].data0 = uint32_t(i);
        m_pageParams[i].flags = kEventRelease;
        AddLayoutRegion(RegionAt(kHelpLayout, kPageRegions[i]), HelpPageCallback, &m_pageParams[i],
                        size_t(m_page) == i);
    }
    m_upParams.flags = m_downParams.flags = kSteppingEvents;
    AddLayoutRegion(RegionAt(kHelpLayout, HelpRegion::ScrollUp), HelpUpCallback, &m_upParams);
    AddLayoutRegion(RegionAt(kHelpLayout, HelpRegion::ScrollDown), HelpDownCallback, &m_downParams);
    AddTextScrollBar(RegionAt(kHelpLayout, HelpRegion::ScrollBar), lineCount, kHelpPage, firstLine, HelpBarCallback,
                     &m_barParams, pressedBitmap);
    if (const char* text = m_texts.Text(m_page))
        DrawLines(LayOutTextPage(text, kHelpPage, firstLine), RegionAt(kHelpLayout, HelpRegion::Text).x + kTextInset,
                  GetSkinColours().fontColour3);
    AddExitRegion();
}

void GSongInfoTextScreen::ScrollTo(float fraction) {
    // Tests what the last Update counted; without comments firstLine stays as it is.
    if (!m_countedComments) return;
    firstLine = ScrollFromFraction(lineCount, kCommentPage, fraction);
}

void GSongInfoTextScreen::Recount(const char* comments) {
    // The comments can be replaced in place (a new song at the same address),
    // so the text itself is compared, not only its address.
    if (comments == m_countedComments && m_countedCopy == (comments ? comments : "")) return;
    // Address and copy are stored together, as the next call compares both. Null is stored as an
    // empty copy.
    m_countedComments = comments;
    m_countedCopy = comments ? comments : "";
    lineCount = CountTextLines(comments, kCommentPage);
    // Back to the top, since the old position may lie past the end of the new text.
    firstLine = 0;
}

void GSongInfoTextScreen::Update() {
    const ScreenContext s = Context();
    Song* song = SongOf(s);
    const char* comments = song ? song->GetComments() : nullptr;
    // Empty comments are treated as none, so the recount, the drawing and the scroll bar share one
    // case.
    if (comments && !*comments) comments = nullptr;
    Recount(comments);

    GFont& font = GetFont(FontId::Std);
    if (song) {
        char title[kTitleChars + 1];
        // Cut to 32 characters, which together with the NUL fill the buffer exactly; a null title
        // prints as an empty one.
        std::snprintf(title, sizeof title, "%.*s", kTitleChars, song->GetTitle() ? song->GetTitle() : "");
        const LayoutRegion& titleField = RegionAt(kSongInfoLayout, SongInfoRegion::TitleField);
        font.DrawTextClipped(titleField.x + kTextInset, titleField.y + kTextInset, kTitleChars, title, 0);
        // Counts the slots that hold an effect, and stays 0 without an engine.
        int effects = 0;
        if (SndEngine* engine = EngineOf(s))
            for (int i = 0; i < kEffectSlots; ++i) effects += engine->GetEffect(i) ? 1 : 0;
        // Both formats give a width of three for one or two digits: 7 becomes two spaces and a 7
        // with either, so the numbers line up in their fields.
        const struct {
            SongInfoRegion field;
            const char* format;
            int value;
        } counts[] = {
            {SongInfoRegion::Channels, " %2i", song->GetNumChannels()},
            {SongInfoRegion::Instruments, "%3i", song->CountInstruments()},
            {SongInfoRegion::Samples, "%3i", song->CountSamples()},
            {SongInfoRegion::Effects, " %2i", effects},
            {SongInfoRegion::Synths, "%3i", 0},
        };
        for (const auto& c : counts) {
            char text[16];
            std::snprintf(text, sizeof text, c.format, c.value);
            const LayoutRegion& field = RegionAt(kSongInfoLayout, c.field);
            font.DrawText(field.x + kTextInset, field.y + kCountRowInset, text);
        }
    }
    // The lines point into the comments, so they are laid out and drawn within the same call and
    // not kept.
    if (comments)
        DrawLines(LayOutTextPage(comments, kCommentPage, firstLine),
                  RegionAt(kSongInfoLayout, SongInfoRegion::Comments).x + kTextInset, GetSkinColours().fontColour1);

    m_upParams.flags = m_downParams.flags = kSteppingEvents;
    AddLayoutRegion(RegionAt(kSongInfoLayout, SongInfoRegion::ScrollUp), SongInfoUpCallback, &m_upParams);
    AddLayoutRegion(RegionAt(kSongInfoLayout, SongInfoRegion::ScrollDown), SongInfoDownCallback, &m_downParams);
    // Without comments a count of 0 is passed, which leaves nothing to scroll.
    AddTextScrollBar(RegionAt(kSongInfoLayout, SongInfoRegion::ScrollBar), comments ? lineCount : 0, kCommentPage,
                     firstLine, SongInfoBarCallback, &m_barParams, pressedBitmap);
    AddExitRegion();
}
