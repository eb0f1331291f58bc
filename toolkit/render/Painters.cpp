/*
 * Draws each kind of control in its own look and chooses the painter by the control's type name. A
 * Draw reads the control's state and the theme, then issues its panels and text back to front, so
 * later calls cover earlier ones. Panels and text are placed with the offsets that SetClip left in
 * the painter, so SetClip has to run first. CreatePainter looks the name up in kPainters, and that
 * pairing is what the unchecked downcasts in the painters rely on.
 */
#include <cmath>
#include <cstring>

#include "toolkit/controls/BasicControls.h"
#include "toolkit/controls/ListTable.h"
#include "toolkit/render/Painter.h"
#include "toolkit/window/GUIScreen.h"

namespace tk {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kNoBorder = 0;
constexpr uint32_t kSelectedWell = 0xEE99EEFF;   // selected List, Table and Slider
constexpr uint32_t kSelectedOscil = 0xFF99EEFF;
constexpr uint32_t kWell = 0xFF101010;           // List
constexpr uint32_t kIdleButtonText = 0xFFE0E0E0;
constexpr uint32_t kStaticBox = 0x60000000;
constexpr uint32_t kSelectedEditText = 0xFFCC3030;
// List rows are stepped by this fixed height, not by the font's LineHeight, so a font with taller
// lines would make neighbouring rows overlap.
constexpr int32_t kListRowHeight = 17;
constexpr int32_t kTextMargin = 4;

struct TextSize {
    int32_t w, h;
};

// The size comes from the font of the renderer that will also draw the text, so centring and the
// edit marks agree with what appears. Fractions of a pixel are dropped.
TextSize Measure(const PaintContext& ctx, std::string_view text) {
    const GUIFont& f = ctx.renderer.Font();
    return TextSize{int32_t(f.TextWidth(text)), int32_t(f.LineHeight())};
}

const GUITexture* Tex(const PaintContext& ctx, TextureSlot s) { return ctx.renderer.Texture(s); }

class ButtonPainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        const auto& b = static_cast<const GUIButton&>(control);
        const Rect r = Local(control);
        const std::string& text = control.ShownCaption();
        const TextSize t = Measure(ctx, text);
        // A text wider than the button gives a negative start: width 30 and text 40 give -5, so
        // the text stays centred and the clip cuts both ends alike.
        const int32_t cx = (r.w - t.w) / 2, cy = (r.h - t.h) / 2;
        // Pressed is tested before selected, so a button that is both gets the pressed look, with
        // the bevel's sign turned round.
        if (b.IsPressed()) {
            ctx.renderer.DrawPanel(r, ctx.theme.panelFill, ctx.theme.borderColour, -ctx.theme.bevel,
                                   Tex(ctx, TextureSlot::Default2));
            // The caption shifts by 2 and 1 pixels only while the pointer is over the pressed
            // button; once it leaves, the text returns to the centre although the button is still
            // pressed.
            const Point at = b.IsHover() ? Point{m_offX + cx + 2, m_offY + cy + 1} : Point{m_offX + cx, m_offY + cy};
            ctx.renderer.DrawText(at, text, ctx.theme.textColour, false);
        } else if (control.IsSelected()) {
            ctx.renderer.DrawPanel(r, ctx.theme.highlightFill, ctx.theme.borderColour, ctx.theme.bevel,
                                   Tex(ctx, TextureSlot::Default2));
            ctx.renderer.DrawText(Point{m_offX + cx, m_offY + cy}, text, ctx.theme.textColour, false);
        } else {
            ctx.renderer.DrawPanel(r, kWhite, kNoBorder, 0.0f, Tex(ctx, TextureSlot::Background));
            ctx.renderer.DrawText(Point{m_offX + cx, m_offY + cy}, text, kIdleButtonText, true);
        }
    }
};

class StaticPainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        const Rect r = Local(control);
        const std::string& text = control.ShownCaption();
        const TextSize t = Measure(ctx, text);
        if (control.IsSelected())
            ctx.renderer.DrawPanel(r, ctx.theme.highlightFill, ctx.theme.borderColour, ctx.theme.bevel, nullptr);
        else
            ctx.renderer.DrawPanel(r, kStaticBox, kStaticBox, 0.0f, nullptr);
        ctx.renderer.DrawText(Point{m_offX + kTextMargin, m_offY + (r.h - t.h) / 2}, text, kWhite, false);
    }
};

class EditPainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        const auto& e = static_cast<const GUIEdit&>(control);
        const Rect r = Local(control);
        const std::string& text = control.GetCaption();
        const TextSize t = Measure(ctx, text);
        const int32_t cy = (r.h - t.h) / 2;
        ctx.renderer.DrawPanel(r, kBlack, ctx.theme.borderColour, ctx.theme.bevel, nullptr);
        ctx.renderer.DrawText(Point{m_offX + kTextMargin, m_offY + cy}, text,
                              control.IsSelected() ? kSelectedEditText : kWhite, false);
        // The mark follows the measured end of the text: a text 36 pixels wide puts it at 4 + 36 =
        // 40. An empty text leaves it at the margin.
        if (e.IsInEditMode()) ctx.renderer.DrawText(Point{m_offX + kTextMargin + t.w, m_offY + cy}, "_", kWhite, false);
    }
};

class ListPainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        const auto& l = static_cast<const GUIList&>(control);
        const Rect r = Local(control);
        ctx.renderer.DrawPanel(r, control.IsSelected() ? kSelectedWell : kWell, kWhite, ctx.theme.bevel, nullptr);
        const auto& lines = l.Lines();
        // The extra row fills the remainder at the top. A height of 100 gives 100 / 17 + 1 = 6
        // rows: the last line of the list is drawn at y 83, and the sixth from the end at y -2,
        // partly cut by the clip.
        const size_t n = std::min(lines.size(), size_t(r.h / kListRowHeight + 1));
        for (size_t i = 0; i < n; ++i)
            ctx.renderer.DrawText(Point{m_offX, m_offY + r.h - kListRowHeight * int32_t(i + 1)},
                                  lines[lines.size() - 1 - i], kWhite, false);
    }
};

class TablePainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        const auto& t = static_cast<const GUITable&>(control);
        const Rect r = Local(control);
        ctx.renderer.DrawPanel(r, control.IsSelected() ? kSelectedWell : kBlack, kWhite, ctx.theme.bevel, nullptr);
        const bool pattern = t.ViewMode() == kViewPattern;
        const uint32_t mark = pattern ? ctx.theme.sectionFill : ctx.theme.accentColour;
        const uint32_t plain = pattern ? ctx.theme.accentColour : kWhite;
        const int32_t rowHeight = t.RowHeight();
        const int32_t visible = r.h / rowHeight;
        // In the pattern view the first positions may lie before row 0, so the walk must cover the
        // visible height even for a short table. With 4 rows, 10 visible and scroll 0, a walk of 4
        // would end at row -2 and show nothing.
        const int32_t walk = pattern ? std::max(t.Rows(), visible) : t.Rows();
        const int32_t th = int32_t(ctx.renderer.Font().LineHeight());
        const int32_t textDy = (rowHeight - th) / 2;
        int32_t y = 0;
        for (int32_t i = 0; i < walk && y < r.h; ++i, y += rowHeight) {
            // The pattern view keeps the scroll position in the middle: with 10 rows visible and
            // scroll 0, row 0 appears at the sixth place. Places without a row are skipped but
            // still advance y, so they stay as blank space.
            const int32_t row = t.ScrollPos() + i - (pattern ? visible / 2 : 0);
            if (row < 0 || row >= t.Rows()) continue;
            int32_t x = 0;
            // x has to grow by the width of the column just drawn, so the addition comes before
            // the increment of col.
            for (int32_t col = 0; col < t.Cols() && x < r.w; x += t.ColWidth(col), ++col) {
                const TableCell& cell = t.Cell(col, row);
                const Rect box{m_offX + x, m_offY + y, t.ColWidth(col), rowHeight};
                const bool cursor = t.Cursor().x == col && t.Cursor().y == row;
                if (pattern) {
                    // A plain cell in the pattern view gets no panel of its own and shows the
                    // table's background; in the other view every drawn cell is filled.
                    if (cell.selected && !cursor) ctx.renderer.DrawPanel(box, mark, kNoBorder, 0.0f, Tex(ctx, TextureSlot::Default));
                } else {
                    ctx.renderer.DrawPanel(box, cell.selected ? kWhite : kBlack, kNoBorder, 0.0f,
                                           Tex(ctx, TextureSlot::Default3));
                }
                if (cursor) ctx.renderer.DrawPanel(box, kBlack, mark, ctx.theme.bevel, nullptr);
                // The cursor is tested first because its box is black: the black text of a
                // selected cell would vanish on it.
                const uint32_t colour = cursor ? ctx.theme.accentColour : cell.selected ? kBlack : plain;
                ctx.renderer.DrawText(Point{box.x + 1, box.y + textDy}, cell.text, colour, false);
                if (t.IsEditing() && t.EditCell().x == col && t.EditCell().y == row) {
                    const int32_t tw = int32_t(ctx.renderer.Font().TextWidth(cell.text));
                    ctx.renderer.DrawText(Point{box.x + 1 + tw, box.y + textDy}, "_", plain, false);
                }
            }
        }
        // The bar is drawn after the cells, so it covers those that reach beneath it.
        if (t.NeedsScrollBar()) {
            const GUITable::ScrollBar bar = t.ComputeScrollParts();
            const GUITexture* tex2 = Tex(ctx, TextureSlot::Default2);
            ctx.renderer.DrawPanel(Moved(bar.up), ctx.theme.panelFill, ctx.theme.borderColour, ctx.theme.bevel, tex2);
            ctx.renderer.DrawPanel(Moved(bar.down), ctx.theme.panelFill, ctx.theme.borderColour, ctx.theme.bevel, tex2);
            ctx.renderer.DrawPanel(Moved(bar.track), kBlack, ctx.theme.borderColour, ctx.theme.bevel, nullptr);
        }
    }
};

class CheckBoxPainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        const auto& c = static_cast<const GUICheckBox&>(control);
        const Rect box = c.GetBoxRect();
        const std::string& text = control.ShownCaption();
        const TextSize t = Measure(ctx, text);
        const bool on = c.IsChecked();
        ctx.renderer.DrawPanel(Moved(box), on ? ctx.theme.accentColour : kWhite, ctx.theme.borderColour,
                               on ? -ctx.theme.bevel : ctx.theme.bevel, Tex(ctx, TextureSlot::Default3));
        const int32_t s = box.w;
        // The gap after the box grows with it: a box 12 pixels wide puts the text at 1 + 12 + 6 =
        // 19. The height used is the control's, not the box's.
        ctx.renderer.DrawText(Point{m_offX + 1 + s + s / 2, m_offY + (control.GetRect().h - t.h) / 2}, text, kWhite,
                              false);
    }
};

class SliderPainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        const auto& s = static_cast<const GUISlider&>(control);
        const Rect r = Local(control);
        ctx.renderer.DrawPanel(r, control.IsSelected() ? kSelectedWell : kBlack, kWhite, 1.0f, nullptr);
        const GUISlider::Parts p = s.ComputeParts();
        const GUITexture* tex2 = Tex(ctx, TextureSlot::Default2);
        ctx.renderer.DrawPanel(Moved(p.increase), ctx.theme.panelFill, ctx.theme.borderColour, ctx.theme.bevel, tex2);
        ctx.renderer.DrawPanel(Moved(p.decrease), ctx.theme.panelFill, ctx.theme.borderColour, ctx.theme.bevel, tex2);
        ctx.renderer.DrawPanel(Moved(p.track), kBlack, ctx.theme.borderColour, ctx.theme.bevel, nullptr);
        // The thumb comes after the track, which would otherwise paint over it where the two
        // overlap.
        ctx.renderer.DrawPanel(Moved(p.thumb), kWhite, ctx.theme.borderColour, ctx.theme.bevel,
                               Tex(ctx, TextureSlot::Default3));
    }
};

class OscilPainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        const auto& o = static_cast<const GUIOscil&>(control);
        const Rect r = Local(control);
        ctx.renderer.DrawPanel(r, control.IsSelected() ? kSelectedOscil : kBlack, kNoBorder, ctx.theme.bevel,
                               Tex(ctx, TextureSlot::Default));
        const int32_t w = control.GetRect().w, h = control.GetRect().h;
        const uint32_t colour = ctx.theme.accentColour;
        // A disabled scope shows two crossing diagonals and reads no samples.
        if (!o.IsEnabled()) {
            ctx.renderer.DrawLine(0, 0, w, h, colour);
            ctx.renderer.DrawLine(w, 0, 0, h, colour);
            return;
        }
        // The step below divides by w - 2, so widths under 3 stop here; width 3 still gives one
        // segment.
        if (w - 1 < 2) return;
        // amp is both the swing and the centre line. Height 52 gives 25, so samples of -1, 0 and 1
        // land at y 0, 25 and 50. Heights under 4 give a flat line at y 0.
        const int32_t amp = h - 2 < 2 ? 0 : (h - 2) / 2;
        // Spreads all samples over the w - 2 drawn columns. With 256 samples and width 130 the
        // step is 2, so every second sample is read; with 64 it is 0.5 and each is used twice.
        const float step = float(o.Count()) / float(w - 2);
        Point prev{1, amp};
        float position = 0.0f;
        for (int32_t x = 2; x <= w - 1; ++x) {
            const int32_t k = int32_t(std::trunc(position));
            // Without data, or with an index outside the buffer, the sample counts as 0, so the
            // trace runs along the centre line instead of reading past the end.
            const float sample = o.Data() && k >= 0 && k < o.Count() ? o.Data()[k] : 0.0f;
            const Point next{x, int32_t(std::trunc(float(amp) * sample)) + amp};
            ctx.renderer.DrawLine(prev.x, prev.y, next.x, next.y, colour);
            prev = next;
            position += step;
        }
    }
};

class SectionPainter final : public GUIPainter {
public:
    void Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) override {
        ctx.renderer.DrawPanel(Local(control), control.IsSelected() ? ctx.theme.selectedFill : ctx.theme.sectionFill,
                               kNoBorder, ctx.theme.bevel, Tex(ctx, TextureSlot::Default));
    }
};

template <class P>
std::unique_ptr<GUIPainter> Make() {
    return std::make_unique<P>();
}

struct PainterEntry {
    const char* typeName;
    std::unique_ptr<GUIPainter> (*make)();
};

// A type name listed here must belong to controls of the class its painter casts to, since
// static_cast checks nothing at run time. A new kind of control needs an entry to get its own
// look.
const PainterEntry kPainters[] = {
    {"Button", &Make<ButtonPainter>},     {"Static", &Make<StaticPainter>},     {"Edit", &Make<EditPainter>},
    {"List", &Make<ListPainter>},         {"Table", &Make<TablePainter>},       {"CheckBox", &Make<CheckBoxPainter>},
    {"Slider", &Make<SliderPainter>},     {"Oscil", &Make<OscilPainter>},       {"Section", &Make<SectionPainter>},
};

}  // namespace

// Each call builds a new painter. Controls must not share one, because it holds the clip offsets
// of the control last passed to SetClip.
std::unique_ptr<GUIPainter> CreatePainter(const GUIControl& control) {
    for (const PainterEntry& p : kPainters)
        if (control.GetTypeName() == p.typeName) return p.make();
    // An unlisted type name still gets a usable painter: the base one, with a themed panel and a
    // centred caption.
    return std::make_unique<GUIPainter>();
}

}  // namespace tk
