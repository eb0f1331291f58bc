/*
 * Sets up clipping and drawing for a control or a whole screen: the clip call makes the visible
 * part's corner the drawing origin, and the draw call then works from that corner. For a control,
 * SetClip must run before Draw, because it stores the offsets that Local puts into the rectangle.
 * ResetClip opens the whole client area again.
 */
#include "toolkit/render/Painter.h"

#include "toolkit/controls/GUIControl.h"
#include "toolkit/window/GUIScreen.h"

namespace tk {

void GUIPainter::SetClip(const GUIControl& control, const GUIScreen& screen, PaintContext& ctx) {
    const Rect& r = control.GetRect();
    const Rect& s = screen.Current();
    Rect clip;
    Rect{r.x + s.x, r.y + s.y, r.w, r.h}.Intersect(s, clip);
    ctx.renderer.SetClipRect(ctx.clientWidth, ctx.clientHeight, clip);
    // A control at x -10 on a screen at 100 would start at 90 but is clipped at 100, so the origin
    // lies 10 pixels inside it; the offset of -10 puts its left edge back. Overhang on the right
    // or below needs no offset.
    m_offX = r.x < 0 ? r.x : 0;
    m_offY = r.y < 0 ? r.y : 0;
}

Rect GUIPainter::Local(const GUIControl& control) const {
    return Rect{m_offX, m_offY, control.GetRect().w, control.GetRect().h};
}

void GUIPainter::Draw(const GUIControl& control, const GUIScreen&, PaintContext& ctx) {
    const Rect r = Local(control);
    ctx.renderer.DrawPanel(r, ctx.theme.panelFill, ctx.theme.borderColour, ctx.theme.bevel,
                           ctx.renderer.Texture(TextureSlot::Default2));
    const std::string& text = control.ShownCaption();
    const GUIFont& font = ctx.renderer.Font();
    const int32_t tw = int32_t(font.TextWidth(text)), th = int32_t(font.LineHeight());
    ctx.renderer.DrawText(Point{m_offX + (r.w - tw) / 2, m_offY + (r.h - th) / 2}, text, ctx.theme.textColour, false);
}

void GUIScreenPainter::SetClip(const GUIScreen& screen, PaintContext& ctx) {
    ctx.renderer.SetClipRect(ctx.clientWidth, ctx.clientHeight, screen.Current());
}

void GUIScreenPainter::Draw(const GUIScreen& screen, PaintContext& ctx) {
    const Rect& s = screen.Current();
    ctx.renderer.DrawPanel(Rect{0, 0, s.w, s.h}, screen.IsSelected() ? ctx.theme.selectedFill : 0xFF808080,
                           ctx.theme.borderColour, ctx.theme.bevel, ctx.renderer.Texture(TextureSlot::Default));
}

void GUIScreenPainter::ResetClip(PaintContext& ctx) {
    ctx.renderer.SetClipRect(ctx.clientWidth, ctx.clientHeight, Rect{0, 0, ctx.clientWidth, ctx.clientHeight});
}

}  // namespace tk
