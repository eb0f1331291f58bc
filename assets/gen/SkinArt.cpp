/*
 * Paints the skin's pictures and hands them to a PackWriter as TGA entries. AddDefaultSkin walks
 * the skin bitmap ids: an id with a screen layout is painted by Background, plain or lit, and the
 * others get a small picture from Misc. AddSmallOldSkin sends a few backgrounds the same way and
 * tints them. The painter holds only a reference to the font vector, so that vector must outlive
 * it and keep the order of BuildSkinFonts, since Std, Small and Mini are picked by index.
 */
#include "assets/gen/SkinArt.h"

#include <cmath>
#include <cstring>
#include <set>

#include "layouts/Layout.h"
#include "layouts/SkinBitmapTable.h"
#include "assets/gen/SkinFonts.h"
#include "assets/gen/Theme.h"
#include "engine/core/PackWriter.h"

namespace art {

// Same order as the font vector: AddDefaultSkin stores m_fonts[i] under entry i, so moving a name
// here files a font under another font's path.
const char* const kSkinFontEntries[6] = {
    "skin\\Fonts\\Std.tga", "skin\\Fonts\\StdBig.tga", "skin\\Fonts\\Small.tga",
    "skin\\Fonts\\Mini.tga", "skin\\Fonts\\Big.tga",   "skin\\Fonts\\Bigger.tga",
};
// Paired by index with the colours array in AddDefaultSkin; reorder both together.
const char* const kSkinColourEntries[5] = {
    "skin\\Colors\\font1.tga", "skin\\Colors\\font2.tga", "skin\\Colors\\font3.tga",
    "skin\\Colors\\lines.tga", "skin\\Colors\\Selection.tga",
};
const char* const kSkinMarker081 = "skin\\Version081";
const char* const kSkinMarker078 = "skin\\Version078";

namespace {

using namespace theme;

constexpr double kPi = 3.14159265358979323846;

// Screens draw their pressed pictures over these areas, so a lit area must
// read as lit on its own: buttons turn amber, wells and the panel turn blue.
void RaisedFace(Canvas& c, int x, int y, int w, int h, bool lit) {
    c.VGradient(x, y, w, h, lit ? kLitTop : kFaceTop, lit ? kLitBottom : kFaceBottom);
    c.Bevel(x, y, w, h, lit ? kLitLight : kFaceLight, lit ? kLitDark : kFaceDark);
}

void Well(Canvas& c, int x, int y, int w, int h, Colour fill) {
    c.Fill(x, y, w, h, fill);
    // Dark on top and light below, the reverse of RaisedFace, which makes the area look sunken.
    c.Bevel(x, y, w, h, kWellTop, kWellBottom);
}

// A small round lamp: dim when off, bright with a glow when on.
void Lamp(Canvas& c, double cx, double cy, double r, Colour on, bool lit) {
    if (lit) {
        // Painted from the back forward, or the larger discs would hide the smaller. The glow
        // reaches 1.5 pixels past r, so the caller has to leave room for it.
        c.Disc(cx, cy, r + 1.5, Rgb(on.r, on.g, on.b, 90));
        c.Disc(cx, cy, r, on);
        c.Disc(cx - r * 0.3, cy - r * 0.3, r * 0.35, Rgb(255, 255, 255, 200));
    } else {
        c.Disc(cx, cy, r, Scale(on, 0.28));
        c.Ring(cx, cy, r - 1.0, r, Scale(on, 0.45));
    }
}

// A marker line with a flag on top (envelope and sample loop marks).
Canvas FlagMarker(int w, int h, int lineX, bool flagRight, Colour colour, int flagSize) {
    Canvas c(w, h);
    // The pole starts below the flag. Rows where y % 4 is 3 are dimmed, the first being row 7,
    // which gives a dashed look.
    for (int y = flagSize; y < h; ++y) c.Set(lineX, y, y % 4 < 3 ? colour : Scale(colour, 0.6));
    for (int y = 0; y < flagSize; ++y) {
        // The flag narrows by a pixel a row: flagSize 5 gives rows of 5, 4, 3, 2 and 1. The count
        // includes lineX itself, so a canvas 5 wide with lineX 0 just holds it.
        const int len = flagSize - y;
        for (int i = 0; i < len; ++i) c.Set(flagRight ? lineX + i : lineX - i, y, colour);
    }
    return c;
}

// Layers one frame of a turning knob: dark disc, dim ring, bright value arc over the ring, then
// the cap and its pointer.
Canvas Knob(int frame, Colour ring) {
    Canvas c(16, 16);
    c.Disc(8, 8, 7.5, Rgb(8, 9, 12));
    c.Ring(8, 8, 5.6, 7.4, Scale(ring, 0.35));
    // The value arc from the start angle to this frame's angle.
    const double start = -135.0, span = 270.0;
    // Frame 0 gives -135 degrees, the last frame 135, and one halfway between them 0, straight up.
    // kKnobFrames must be above 1, as the divisor is one less.
    const double angle = start + span * frame / double(kKnobFrames - 1);
    // The arc is a chain of small discs every 2 degrees, close enough at radius 6.5 to merge. The
    // slack of 0.01 keeps the end disc when rounding leaves angle a hair short; frame 0 still gets
    // one disc.
    for (double a = start; a <= angle + 0.01; a += 2.0) {
        // Angles count clockwise from the top, while cos and sin start at the right, hence the
        // shift by 90: an angle of 0 becomes -90 and puts the disc at x 8, y 1.5.
        const double r = (a - 90.0) * kPi / 180.0;
        c.Disc(8 + std::cos(r) * 6.5, 8 + std::sin(r) * 6.5, 0.9, ring);
    }
    c.Disc(8, 8, 4.8, Rgb(58, 64, 78));
    c.Disc(7.5, 7.5, 3.6, Rgb(74, 81, 98));
    const double r = (angle - 90.0) * kPi / 180.0;
    c.Stroke(8, 8, 8 + std::cos(r) * 4.6, 8 + std::sin(r) * 4.6, 1.6, Rgb(240, 244, 250));
    return c;
}

Canvas FaderThumb(Colour stripe) {
    Canvas c(16, 20);
    c.Fill(0, 0, 16, 20, Rgb(0, 0, 0, 0));
    c.VGradient(0, 1, 16, 18, Rgb(120, 128, 146), Rgb(54, 59, 72));
    c.Bevel(0, 1, 16, 18, Rgb(170, 178, 194), Rgb(22, 24, 30));
    c.Fill(1, 9, 14, 2, stripe);
    c.Fill(1, 4, 14, 1, Rgb(36, 40, 49));
    c.Fill(1, 15, 14, 1, Rgb(36, 40, 49));
    return c;
}

// Row stripes and bars across the editor: a band with soft edges.
Canvas Band(int w, int h, Colour fill, Colour edge) {
    Canvas c(w, h, fill);
    c.Fill(0, 0, w, 1, edge);
    c.Fill(0, h - 1, w, 1, edge);
    return c;
}

Canvas BarStrip(int w, int h, bool lit) {
    Canvas c(w, h, kWell);
    if (lit) {
        c.HGradient(0, 2, w, h - 4, Rgb(36, 120, 160), kAccent);
    } else {
        for (int x = 0; x < w; x += 16) c.Fill(x, h / 2, 1, 1, Rgb(44, 49, 60));
        c.Fill(0, h - 1, w, 1, Rgb(30, 34, 42));
    }
    return c;
}

Canvas Arrow(int w, int h, bool left, Colour colour) {
    Canvas c(w, h, Rgb(0, 0, 0, 0));
    const double cx = w / 2.0, cy = h / 2.0, s = std::min(w, h) * 0.28;
    const double dir = left ? -1.0 : 1.0;
    c.Stroke(cx + dir * s, cy, cx - dir * s * 0.7, cy - s, 1.6, colour);
    c.Stroke(cx + dir * s, cy, cx - dir * s * 0.7, cy + s, 1.6, colour);
    return c;
}

Canvas PatternScroll(bool lit) {
    Canvas c(800, 16, kWell);
    c.Bevel(0, 0, 800, 16, kWellTop, kWellBottom);
    RaisedFace(c, 0, 0, 16, 16, lit);
    RaisedFace(c, 780, 0, 20, 16, lit);
    const Colour a = lit ? kLitCaption : kCaption;
    Canvas l = Arrow(16, 16, true, a), r = Arrow(20, 16, false, a);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            // The arrows sit on transparent canvases, so blending keeps the button face around the
            // strokes. The loop spans the wider right button; this test holds the left one to its
            // 16 columns.
            if (x < 16) c.Blend(x, y, l.Get(x, y), 1.0);
            c.Blend(780 + x, y, r.Get(x, y), 1.0);
        }
    // Runs from 16 to 16 + 764 = 780, exactly between the buttons, so it can be painted after them
    // without covering either.
    if (lit) c.HGradient(16, 3, 764, 10, Rgb(40, 70, 118), Rgb(64, 100, 160));
    return c;
}

Canvas PianoKey(bool black, bool pressed) {
    if (black) {
        Canvas c(9, 50, Rgb(12, 13, 16));
        c.VGradient(1, 0, 7, 48, pressed ? kLitBottom : Rgb(40, 43, 50), pressed ? kLitTop : Rgb(18, 19, 23));
        c.Fill(2, 44, 5, 3, pressed ? kLitLight : Rgb(62, 66, 76));
        return c;
    }
    Canvas c(14, 80, Rgb(20, 22, 27));
    // The body stops one pixel short on the right and at the bottom, where the dark base colour
    // stays as the key's outline.
    c.VGradient(0, 0, 13, 79, pressed ? kLitTop : Rgb(214, 218, 226), pressed ? kLitBottom : Rgb(244, 246, 250));
    c.Fill(0, 77, 13, 2, pressed ? kLitDark : Rgb(160, 166, 178));
    c.Fill(0, 0, 1, 79, pressed ? kLitLight : Rgb(255, 255, 255));
    return c;
}

// The channel-mute cover is read with every n-th column kept, so it is made of
// horizontal bands only: any narrowing leaves the same picture.
Canvas MuteCover() {
    Canvas c(340, 44);
    for (int y = 0; y < 44; ++y) c.Fill(0, y, 340, 1, (y / 3) % 2 ? Rgb(58, 20, 24) : Rgb(84, 28, 32));
    c.Fill(0, 0, 340, 1, Rgb(150, 52, 50));
    c.Fill(0, 43, 340, 1, Rgb(30, 10, 12));
    c.Fill(0, 20, 340, 4, Rgb(186, 60, 54));
    return c;
}

Canvas Badge(const FontImage& mini, const char* text, Colour colour) {
    Canvas c(16, 9, Rgb(0, 0, 0, 0));
    c.Fill(1, 0, 14, 9, Scale(colour, 0.45));
    c.Fill(0, 1, 16, 7, Scale(colour, 0.45));
    c.Frame(1, 0, 14, 9, colour);
    int top = 0, bottom = 0;
    mini.RowBounds('S', &top, &bottom);
    // The text is placed by its cell, whose ink starts at row top. Taking top off puts the
    // five-row Mini glyphs on rows 2 to 6 of the badge's 9.
    c.Text(mini, 2, 2 - top, text, Rgb(240, 244, 250));
    return c;
}

Canvas ColourPicture(Colour colour) { return Canvas(4, 4, colour); }

std::vector<uint8_t> LicenceBytes() { return std::vector<uint8_t>(kFontLicence, kFontLicence + std::strlen(kFontLicence)); }

}  // namespace

// Tries Std, then Small, then Mini for the width, and centres the height by the ink of a capital H
// rather than by the cell. Measuring H and not the text keeps captions on one line whatever
// letters they hold. Null or empty text paints nothing, so regions can pass their caption
// unchecked.
void SkinPainter::Caption(Canvas& c, int x, int y, int w, int h, const char* text, Colour colour, bool centre) const {
    if (!text || !*text) return;
    const int n = int(std::strlen(text));
    const FontImage* font = &Std();
    // Std must leave 4 pixels spare and Small 2. Four characters in a width of 31: Std needs 32
    // and fails, Small needs 28 against 29 and stays. At width 29 Small fails too, and Mini is
    // taken without a further test.
    if (n * font->Advance() > w - 4) font = &Small();
    if (n * font->Advance() > w - 2) font = &Mini();
    int top = 0, bottom = 0;
    if (!font->RowBounds('H', &top, &bottom)) return;
    const int tw = n * font->Advance() - 1;
    const int th = bottom - top + 1;
    // With H on rows 2 to 9 and h 16, th is 8 and the cell goes to y + 4 - 2, which puts the ink
    // at y + 4.
    c.Text(*font, centre ? x + (w - tw) / 2 : x + 3, y + (h - th) / 2 - top, text, colour);
}

// Both twins run through the same regions; lit changes colours and fillings but no positions, so
// an area of one fits over the other. Regions are painted in list order, later ones over earlier
// ones.
Canvas SkinPainter::Background(const ScreenLayout& l, bool lit) const {
    Canvas c(l.width, l.height);
    c.VGradient(0, 0, l.width, l.height, lit ? kLitBaseTop : kBaseTop, lit ? kLitBaseBottom : kBaseBottom);
    c.Bevel(0, 0, l.width, l.height, kEdgeLight, kEdgeDark);
    for (size_t i = 0; i < PaintedRegionCount(l); ++i) {
        const LayoutRegion& r = l.regions[i];
        switch (r.kind) {
        case RegionKind::Button:
            RaisedFace(c, r.x, r.y, r.w, r.h, lit);
            Caption(c, r.x, r.y, r.w, r.h, r.caption, lit ? kLitCaption : kCaption);
            break;
        case RegionKind::Toggle:
            RaisedFace(c, r.x, r.y, r.w, r.h, lit);
            if (r.caption && *r.caption)
                Caption(c, r.x, r.y, r.w, r.h, r.caption, lit ? kLitCaption : kCaption);
            else  // a captionless switch shows a lamp
                Lamp(c, r.x + r.w / 2.0, r.y + r.h / 2.0, std::min(r.w, r.h) / 2.0 - 4.0, kAccent, lit);
            break;
        case RegionKind::TextField:
            Well(c, r.x, r.y, r.w, r.h, lit ? kLitWell : kWell);
            if (lit) c.Frame(r.x + 1, r.y + 1, r.w - 2, r.h - 2, kLitTop);
            break;
        case RegionKind::Slider:
        case RegionKind::ScrollBar:
            Well(c, r.x, r.y, r.w, r.h, kWell);
            if (lit) {
                // Sliders fill from left to right, scroll bars from top to bottom. The fill stays
                // one pixel inside to spare the well's bevel.
                if (r.kind == RegionKind::Slider)
                    c.HGradient(r.x + 1, r.y + 1, r.w - 2, r.h - 2, Rgb(36, 110, 150), kAccent);
                else
                    c.VGradient(r.x + 1, r.y + 1, r.w - 2, r.h - 2, kAccent, Rgb(36, 110, 150));
            }
            break;
        case RegionKind::Knob:
            // Only the round seat belongs to the background; the turning knob frames are separate
            // pictures from Misc.
            c.Disc(r.x + r.w / 2.0, r.y + r.h / 2.0, std::min(r.w, r.h) / 2.0, lit ? kLitWell : kWell);
            break;
        case RegionKind::Label:
            Caption(c, r.x, r.y, r.w, r.h, r.caption, kFont2, false);
            break;
        case RegionKind::Panel:
            Well(c, r.x, r.y, r.w, r.h, lit ? kLitWell : kWell);
            Caption(c, r.x, r.y, r.w, r.h, r.caption, kFont3);
            break;
        case RegionKind::Meter:
            Well(c, r.x, r.y, r.w, r.h, kWell);
            if (lit && r.h > r.w)  // a standing bar fills from the bottom
                c.VGradient(r.x + 1, r.y + 1, r.w - 2, r.h - 2, Rgb(240, 90, 70), Rgb(60, 200, 110));
            else if (lit)
                c.HGradient(r.x + 1, r.y + 1, r.w - 2, r.h - 2, Rgb(60, 200, 110), Rgb(240, 90, 70));
            break;
        case RegionKind::Lamp:
            Well(c, r.x, r.y, r.w, r.h, kWell);
            if (lit) c.VGradient(r.x + 1, r.y + 1, r.w - 2, r.h - 2, Rgb(255, 220, 120), kAccent);
            Caption(c, r.x, r.y, r.w, r.h, r.caption, lit ? kLitCaption : kCaption);
            break;
        }
    }
    return c;
}

// Sets *alpha to true up front, so each opaque picture has to reset it. On false *out is
// untouched, but *alpha has been written.
bool SkinPainter::Misc(uint32_t id, Canvas* out, bool* alpha) const {
    *alpha = true;
    // Treats the knob sets as one run of ids, each kKnobFrames long and directly after the last.
    // The first id of the second set gives set 1, frame 0. The run must stay three sets long, or
    // set would index past rings.
    if (id >= kKnobSetRed && id < kKnobSetBlue + kKnobFrames) {
        const uint32_t set = (id - kKnobSetRed) / kKnobFrames;
        const Colour rings[3] = {Rgb(236, 84, 72), Rgb(96, 214, 120), Rgb(88, 160, 240)};
        *out = Knob(int((id - kKnobSetRed) % kKnobFrames), rings[set]);
        return true;
    }
    if (id >= 83 && id <= 114) {
        *alpha = false;
        *out = MuteCover();
        return true;
    }
    switch (id) {
    case 45: *out = FlagMarker(20, 240, 9, true, Rgb(120, 230, 140), 7); return true;
    case 46: *out = FlagMarker(20, 240, 10, false, Rgb(240, 120, 100), 7); return true;
    case 50: *out = FlagMarker(5, 108, 0, true, kAccent, 5); return true;
    case 51: *out = FlagMarker(5, 108, 0, true, Rgb(240, 120, 100), 5); return true;
    case 52: *out = FlagMarker(5, 108, 0, true, kFont2, 5); return true;
    case 53: *out = Canvas(7, 7); out->Disc(3.5, 3.5, 3.0, kAccent); out->Disc(3.5, 3.5, 1.4, Rgb(210, 244, 252)); return true;
    case 54:
        *out = Canvas(9, 9);
        out->Disc(4.5, 4.5, 4.4, Rgb(255, 240, 200));
        out->Disc(4.5, 4.5, 3.2, kLitTop);
        return true;
    // For 56 to 63 the higher id of a pair is the lit twin; one call serves both, so their sizes
    // cannot drift apart.
    case 56: case 57: *alpha = false; *out = BarStrip(257, 13, id == 57); return true;
    case 58: case 59: *alpha = false; *out = BarStrip(130, 13, id == 59); return true;
    case 62: case 63: *alpha = false; *out = PatternScroll(id == 63); return true;
    case 66: case 67:
        *out = Canvas(12, 7);
        out->Fill(1, 0, 10, 7, id == 67 ? Rgb(255, 200, 70) : kRecord);
        out->Fill(0, 1, 12, 5, id == 67 ? Rgb(255, 200, 70) : kRecord);
        out->Fill(2, 1, 4, 1, Rgb(255, 255, 255, 160));
        return true;
    case 68: case 69:
        *alpha = false;
        *out = Canvas(8, 4, id == 69 ? Rgb(120, 255, 150) : Rgb(40, 96, 56));
        out->Bevel(0, 0, 8, 4, id == 69 ? Rgb(210, 255, 220) : Rgb(60, 130, 80), Rgb(16, 40, 24));
        return true;
    case 70: *out = Badge(Mini(), "SYN", Rgb(200, 120, 250)); return true;
    case 71: *out = Badge(Mini(), "MID", Rgb(90, 200, 240)); return true;
    case 72: *alpha = false; *out = Canvas(1, 114, Rgb(58, 64, 78)); return true;
    case 73: *alpha = false; *out = Canvas(1, 112, Rgb(58, 64, 78)); return true;
    case 74: *alpha = false; *out = Canvas(800, 1, Rgb(58, 64, 78)); return true;
    case 75: *alpha = false; *out = Band(800, 13, Rgb(32, 37, 48), Rgb(36, 42, 55)); return true;
    case 194: *alpha = false; *out = Band(800, 13, Rgb(24, 27, 34), Rgb(26, 30, 38)); return true;
    case 76: *alpha = false; *out = Band(800, 13, Rgb(40, 56, 86), Rgb(76, 110, 168)); return true;
    case 81: *alpha = false; *out = Canvas(1, 352, Rgb(48, 54, 66)); return true;
    case 82:
        *alpha = false;
        *out = Canvas(96, 13, Rgb(70, 102, 160));
        out->Bevel(0, 0, 96, 13, Rgb(140, 180, 240), Rgb(40, 60, 100));
        return true;
    case 77: *alpha = false; *out = PianoKey(true, false); return true;
    case 78: *alpha = false; *out = PianoKey(false, false); return true;
    case 79: *alpha = false; *out = PianoKey(true, true); return true;
    case 80: *alpha = false; *out = PianoKey(false, true); return true;
    case 120: *alpha = false; *out = Canvas(800, 6); out->VGradient(0, 0, 800, 6, Rgb(255, 96, 80), Rgb(150, 24, 20)); return true;
    case 190:
        *out = Canvas(12, 18);
        out->VGradient(1, 0, 10, 18, Rgb(255, 206, 110), Rgb(206, 122, 22));
        out->Bevel(1, 0, 10, 18, kLitLight, kLitDark);
        out->Fill(5, 4, 2, 10, Rgb(120, 66, 8));
        return true;
    case 191: *out = FaderThumb(Rgb(236, 84, 72)); return true;
    case 192: *out = FaderThumb(kFont2); return true;
    case 193: *out = FaderThumb(Rgb(240, 244, 250)); return true;
    default: return false;
    }
}

bool SkinPainter::AddDefaultSkin(PackWriter* pack, std::string* error) const {
    std::vector<uint8_t> marker(std::begin("Rivuved default skin\r\n"), std::end("Rivuved default skin\r\n") - 1);
    bool ok = pack->Add(kSkinMarker081, marker);
    // Each later step hangs on ok: after a failed Add nothing more is added, but the entries
    // already in the pack are not taken out again.
    for (int i = 0; i < 6; ++i) ok = ok && pack->Add(kSkinFontEntries[i], m_fonts[size_t(i)].Tga24());
    ok = ok && pack->Add(kSkinLicenceEntry, LicenceBytes());
    const Colour colours[5] = {kFont1, kFont2, kFont3, kLines, kSelection};
    for (int i = 0; i < 5; ++i) ok = ok && pack->Add(kSkinColourEntries[i], ColourPicture(colours[i]).Tga24());
    std::set<std::string> done;
    for (uint32_t id = 0; id < kSkinBitmapIds && ok; ++id) {
        const SkinBitmapEntry e = GetSkinBitmapEntry(id);
        // When ids share an entry name, the first one decides the picture and the rest are
        // skipped. Ids without a name or marked fromDataPack get no entry in the skin.
        if (e.name.empty() || e.fromDataPack || done.count(e.name)) continue;
        done.insert(e.name);
        // Layouts are tried before Misc. One layout can serve two ids: its backgroundId gives the
        // plain picture, another id that finds it the lit twin.
        if (const ScreenLayout* l = FindScreenLayout(id)) {
            ok = pack->Add(e.name, Background(*l, id != l->backgroundId).Tga24());
            continue;
        }
        Canvas c(1, 1);
        bool alpha = false;
        // An id known to neither the layouts nor Misc ends the build, so a new name in the bitmap
        // table needs a picture here first.
        if (!Misc(id, &c, &alpha)) {
            *error = "no picture for skin bitmap " + std::to_string(id) + " (" + e.name + ")";
            return false;
        }
        ok = pack->Add(e.name, alpha ? c.Tga32() : c.Tga24());
    }
    if (!ok && error->empty()) *error = "a skin entry could not be added";
    return ok;
}

bool SkinPainter::AddSmallOldSkin(PackWriter* pack, std::string* error) const {
    std::vector<uint8_t> marker(std::begin("Rivuved test skin\r\n"), std::end("Rivuved test skin\r\n") - 1);
    bool ok = pack->Add(kSkinMarker078, marker) && pack->Add(kSkinLicenceEntry, LicenceBytes());
    for (uint32_t id : {7u, 8u, 11u, 12u, 13u, 14u}) {
        const ScreenLayout* l = FindScreenLayout(id);
        if (!l) {
            *error = "no layout for skin bitmap " + std::to_string(id);
            return false;
        }
        Canvas c = Background(*l, id != l->backgroundId);
        // Green, so a test or a look tells it from the default skin.
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                const Colour p = c.Get(x, y);
                // Green is capped because the plain caption colour's 220 would reach 260. The base
                // colour 38, 42, 51 becomes 19, 82, 25.
                c.Set(x, y, Rgb(p.r / 2, std::min(255, p.g + 40), p.b / 2));
            }
        ok = ok && pack->Add(GetSkinBitmapEntry(id).name, c.Tga24());
    }
    if (!ok) *error = "a test skin entry could not be added";
    return ok;
}

}  // namespace art
