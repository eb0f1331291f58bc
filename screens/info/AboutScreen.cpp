/*
 * Draws the about screen: DrawBackground renders the tunnel into m_picture and copies it to a
 * bitmap surface, DrawOverlay draws the wave bars, and Update draws the scroller's letters.
 * DrawOverlay stores the animation time that Update reads, so it has to run first for letters and
 * bars to match. The tunnel's tables are loaded from the archive on the first background draw.
 */
#include "screens/info/AboutScreen.h"

#include "screens/panels/BusLevels.h"

#include <algorithm>
#include <cstring>

#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/plugins/VisualPlugin.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/core/PackFile.h"
#include "engine/mixer/SndEngine.h"
#include "layouts/AboutLayout.h"
#include "screens/info/InfoServices.h"

const char* const kAboutTableEntry = "data\\abouttable.raw";
const char* const kAboutTextureEntry = "data\\abouttexture.raw";

namespace {
// Reads up to size bytes of entry into buffer; true when the entry held them all.
bool ReadEntry(PackFile* data, const char* entry, void* buffer, size_t size) {
    if (!data || !data->Select(entry)) return false;
    // A longer entry is cut to size; a shorter one still fills the front of the buffer but makes
    // the result false.
    const size_t n = std::min<size_t>(data->SelectedSize(), size);
    if (n > 0 && !data->Read(buffer, uint32_t(n))) return false;
    return n == size;
}

constexpr uint32_t kBarGrey = 144;
}  // namespace

bool ReadTunnelTables(PackFile* data, TunnelTables* out) {
    // Both reads run before their results are combined, so a missing table does not keep the
    // texture from loading.
    const bool table = ReadEntry(data, kAboutTableEntry, out->table.data(), kTunnelTableBytes);
    const bool texture = ReadEntry(data, kAboutTextureEntry, out->texture.data(), kTextureBytes);
    return table && texture;
}

void GAboutTunnelScreen::DrawBackground() {
    DrawLayoutBackground();
    const ScreenContext s = Context();
    if (m_firstUse) {
        // Cleared before the read, so a failed load is not tried again; the reset below then drops
        // whatever either entry did deliver.
        m_firstUse = false;
        if (!ReadTunnelTables(s.data, &m_tables)) m_tables = TunnelTables();
    }
    // Uses the offset worked out by the previous call, 0 the first time. It runs even without a
    // video device, so Picture() stays current.
    RenderTunnel(m_tables.table.data(), m_tables.texture.data(), m_offsetX, 0, m_picture.data(), kTunnelPixels);
    const uint32_t now = s.manager ? s.manager->Now() : 0;
    m_offsetX = TunnelOffsetAt(now);
    if (!s.video) return;
    const int surface = int(GetSkinBitmap(kAboutTunnelBitmap, false));
    s.video->CopyPixelsToSurface(surface, reinterpret_cast<const uint8_t*>(m_picture.data()), kTunnelWidth,
                                 kTunnelHeight, kPixelOrderRgbx);
    const LayoutRegion& tunnel = RegionAt(kAboutLayout, AboutRegion::Tunnel);
    s.video->DrawSurface(tunnel.x, tunnel.y, surface);
}

void GAboutTunnelScreen::DrawOverlay() {
    const ScreenContext s = Context();
    m_animationMs = s.manager ? s.manager->Now() : 0;
    if (!s.video) return;
    // The master bus as the instrument list panel meters it.
    const BusLevelTable& levels = BusLevels();
    WaveBar bars[kWaveBars];
    LayOutWaveBars(m_animationMs, levels.Left(0), levels.Right(0), bars);
    const uint32_t grey = s.video->PackColour(kBarGrey, kBarGrey, kBarGrey);
    for (const WaveBar& b : bars) {
        s.video->DrawLine(b.x, b.top, b.x + kBarWidth, b.top, grey);
        const uint32_t fill = s.video->PackColour(b.red, b.green, 0);
        for (int k = 0, y = kWaveFillFirstRow; k < b.fillRows; ++k, y -= kWaveFillRowStep)
            s.video->DrawLine(b.x, y, b.x + kBarWidth, y, fill);
    }
}

void GAboutTunnelScreen::Update() {
    const ScreenContext s = Context();
    if (s.video) {
        ScrollerGlyph glyphs[kScrollerChars];
        LayOutScroller(kAboutScrollerText, m_animationMs, glyphs);
        const uint32_t white = s.video->PackColour(255, 255, 255);
        GFont& font = GetFont(FontId::Bigger);
        for (const ScrollerGlyph& g : glyphs) {
            // The font takes a terminated string, so each letter is drawn as a string of one.
            const char c[2] = {g.c, 0};
            font.DrawTextColour(g.x, g.y, white, c);
        }
    }
    AddExitRegion();
}
