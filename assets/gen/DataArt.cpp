/*
 * Draws the archive's pictures and computes its lookup tables in memory. AddDataPack encodes them
 * as TGA, raw or text bytes and hands them to a PackWriter, while ToolkitFiles returns path and
 * byte pairs for its caller to write out. Outline fonts come from fontDir, and a failure to open
 * one travels back through the error string. The grain in the control textures uses fixed seeds,
 * so a rebuild gives the same pixels.
 */
#include "assets/gen/DataArt.h"

#include <algorithm>
#include <cmath>

#include "assets/gen/FontRaster.h"
#include "assets/gen/SkinFonts.h"
#include "assets/gen/Theme.h"
#include "engine/core/PackWriter.h"
#include "engine/core/TgaWriter.h"

namespace art {

namespace {

using namespace theme;

constexpr double kPi = 3.14159265358979323846;

// A small fixed-seed generator, so every run draws the same noise.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    uint32_t Next() {
        m_state = m_state * 1664525u + 1013904223u;
        // The multiplication wraps at 32 bits by design. The low bits of such a generator repeat
        // after very few steps, so they are dropped and the upper 24 returned.
        return m_state >> 8;
    }
    // Gives 0 to n - 1; n must be above zero, as it is the divisor.
    int Range(int n) { return int(Next() % uint32_t(n)); }

private:
    uint32_t m_state;
};

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

Canvas ProgressBlock() {
    Canvas c(9, 10);
    c.VGradient(0, 0, 9, 10, kLitTop, kLitBottom);
    c.Bevel(0, 0, 9, 10, kLitLight, kLitDark);
    return c;
}

// The software pointer: an arrow 11 x 20 with a dark outline, transparent around it.
Canvas MousePointer() {
    const Colour white = Rgb(246, 248, 252);
    // The arrow fills columns 0 to 10; the twelfth column leaves room for the outline at the
    // head's widest row.
    Canvas c(12, 20);
    for (int y = 0; y <= 10; ++y) c.Fill(0, y, y + 1, 1, white);  // the head
    c.Fill(0, 11, 7, 1, white);
    // The stem moves right one pixel every two rows: it starts at column 3 in row 12 and at column
    // 5 in row 17.
    for (int y = 12; y < 18; ++y) c.Fill(3 + (y - 12) / 2, y, 2, 1, white);  // the stem
    // Outline: every clear pixel next to the arrow turns dark.
    Canvas out(12, 20);
    // Reads from c and writes to out. Drawing the outline into c itself would make fresh outline
    // pixels count as arrow, and the dark area would spread.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 12; ++x) {
            if (c.Get(x, y).a) {
                out.Set(x, y, c.Get(x, y));
                continue;
            }
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) edge = edge || c.Get(x + dx, y + dy).a != 0;
            if (edge) out.Set(x, y, Rgb(16, 18, 22));
        }
    return out;
}

}  // namespace

std::vector<uint8_t> AboutTable() {
    std::vector<uint8_t> t;
    t.reserve(kAboutTableBytes);
    const double cx = kTunnelWidth / 2.0, cy = kTunnelHeight / 2.0;
    for (int y = 0; y < kTunnelHeight; ++y)
        for (int x = 0; x < kTunnelWidth; ++x) {
            // Offsets are taken from pixel centres, and the vertical one is stretched, so rings of
            // equal distance come out as ellipses wider than they are high.
            const double dx = x + 0.5 - cx, dy = (y + 0.5 - cy) * 1.6;
            // The four middle pixels lie about 0.94 from the centre and are raised to 1, which
            // caps the depth quotient at 4096.
            const double dist = std::max(std::hypot(dx, dy), 1.0);
            const double angle = std::atan2(dy, dx) / (2.0 * kPi) + 0.5;  // 0..1
            const int column = int(angle * 256.0) & 255;
            // Depth grows as the distance shrinks and wraps at 256: distance 64 gives row 64,
            // distance 20 gives 204, and distance 16 gives 256, which becomes row 0.
            const int depth = int(4096.0 / dist) & 255;
            // Dark in the middle and brighter outwards: distance 10 gives 22, and from about 116
            // on the value stays at 255.
            const int shade = std::clamp(int(dist * 2.2), 0, 255);
            t.push_back(uint8_t(column));
            t.push_back(uint8_t(depth));
            t.push_back(uint8_t(shade));
        }
    return t;
}

std::vector<uint8_t> AboutTexture() {
    std::vector<uint8_t> t;
    t.reserve(kAboutTextureBytes);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            // Columns repeat every 32 pixels (a divisor of 128), rows every 32.
            const int cu = u & 31, cv = v & 31;
            const bool grid = cu < 2 || cv < 2;
            // Two full waves fit into 128 columns and one into 256 rows, so the glow joins without
            // a seam at both repeats. Changed factors must stay whole numbers of waves.
            const double glow = 0.5 + 0.5 * std::sin((u & 127) * 2.0 * kPi / 128.0 * 2.0 + v * 2.0 * kPi / 256.0);
            Colour c = Mix(Rgb(18, 26, 48), Rgb(34, 60, 110), glow);
            if (((u >> 5) + (v >> 5)) & 1) c = Mix(c, Rgb(52, 40, 24), 0.5);
            // Grid lines replace the glow and checker colour. Their own colour changes every 64
            // rows, blue for rows 0 to 63 and amber for 64 to 127.
            if (grid) c = (v >> 6) & 1 ? Rgb(255, 184, 80) : Rgb(92, 204, 236);
            // The order here is R, G, B and a zero byte, unlike the B, G, R, A of Canvas.
            t.insert(t.end(), {c.r, c.g, c.b, 0});
        }
    return t;
}

// A font failure is reported through *error alone; the canvas returned then is only partly drawn,
// so the caller has to look at the string.
Canvas LoadingPicture(const std::string& fontDir, std::string* error) {
    Canvas c(800, 600);
    c.VGradient(0, 0, 800, 600, Rgb(30, 34, 44), Rgb(12, 14, 18));
    // A quiet grid of pattern rows behind the title.
    for (int y = 40; y < 600; y += 26) c.Fill(0, y, 800, 1, Rgb(40, 46, 58));
    for (int x = 60; x < 800; x += 186) c.Fill(x, 0, 1, 600, Rgb(36, 41, 52));
    FontRaster title;
    FaceSpec spec;
    spec.file = fontDir + "/" + kSansFontFile;
    spec.pixelHeight = 110;
    spec.mono = false;
    if (!title.Open(spec)) {
        *error = title.Error();
        return c;
    }
    const std::string name = "Rivuved";
    const int w = Canvas::OutlineTextWidth(title, name);
    const int x0 = (800 - w) / 2;
    // The shadow goes first, so that the title drawn next covers all but its offset edge.
    c.OutlineText(title, x0 + 4, 300 + 5, name, Rgb(4, 5, 8, 200));
    c.OutlineText(title, x0, 300, name, kFont2);
    c.Fill(x0, 322, w, 3, kAccent);
    spec.pixelHeight = 22;
    // Opening again drops the 110 pixel face and reuses the same object at 22 pixels.
    if (!title.Open(spec)) {
        *error = title.Error();
        return c;
    }
    const std::string sub = "music tracker";
    c.OutlineText(title, (800 - Canvas::OutlineTextWidth(title, sub)) / 2, 352, sub, kFont3);
    // The two layers: bands of 20 rows, opaque and transparent in turn.
    for (int y = 0; y < 600; ++y) {
        // This pass comes after all drawing because it overwrites the alpha of every pixel.
        // Colours are kept, so the transparent bands still hold their part of the picture.
        const uint8_t a = (y / 20) % 2 ? 0 : 255;
        for (int x = 0; x < 800; ++x) {
            Colour p = c.Get(x, y);
            p.a = a;
            c.Set(x, y, p);
        }
    }
    return c;
}

bool AddDataPack(PackWriter* pack, const std::string& fontDir, std::string* error) {
    Canvas loading = LoadingPicture(fontDir, error);
    // Any text in *error counts as failure, so the string must be empty on entry; GenerateAssets
    // clears it.
    if (!error->empty()) return false;
    Canvas aboutSurface(kTunnelWidth, kTunnelHeight, kWell);
    // Once one Add fails, the && chain skips the remaining entries, and the message at the end
    // does not say which one it was.
    bool ok = pack->Add("data\\loading.tga", loading.Tga32());
    ok = ok && pack->Add("data\\rect.tga", ProgressBlock().Tga24());
    ok = ok && pack->Add("data\\mouse.tga", MousePointer().Tga32());
    ok = ok && pack->Add("data\\aboutgfx.tga", aboutSurface.Tga24());
    ok = ok && pack->Add("data\\abouttable.raw", AboutTable());
    ok = ok && pack->Add("data\\abouttexture.raw", AboutTexture());
    ok = ok && pack->Add("data\\faqs.txt", Bytes(HelpFaqs()));
    ok = ok && pack->Add("data\\bugs.txt", Bytes(HelpBugs()));
    ok = ok && pack->Add("data\\effects.txt", Bytes(HelpEffects()));
    ok = ok && pack->Add("data\\fontlicense.txt", Bytes(kFontLicence));
    if (!ok) *error = "a data archive entry could not be added";
    return ok;
}

bool ToolkitFiles(const std::string& fontDir, std::vector<NamedFile>* files, std::string* error) {
    files->clear();
    std::vector<uint8_t> font;
    if (!BuildToolkitFont(fontDir, &font, error)) return false;
    files->push_back({"Data/Fonts/Default.tga", font});
    files->push_back({"Data/Fonts/License.txt", Bytes(kFontLicence)});
    // Control textures are tinted by the fill colour: light, with a little grain.
    auto grain = [](uint32_t seed, int lo, int hi, bool sheen) {
        Noise n(seed);
        Canvas c(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Both ends are included: 214 to 240 asks for Range(27), which adds 0 to 26.
                int v = lo + n.Range(hi - lo + 1);
                // The sheen adds 24 in the top row, nothing at row 32 and takes off 23 in the last
                // row. The clamp matters at the top, where 246 + 24 would exceed a byte.
                if (sheen) v = std::clamp(v + 24 - y * 3 / 4, 0, 255);
                c.Set(x, y, Rgb(v, v, v));
            }
        return c;
    };
    files->push_back({"Data/Textures/Default.tga", grain(1, 214, 240, false).Tga24()});
    files->push_back({"Data/Textures/Default2.tga", grain(2, 222, 246, true).Tga24()});
    files->push_back({"Data/Textures/Default3.tga", grain(3, 236, 250, false).Tga24()});
    // The edges (loaded, not drawn) and the face of plain buttons, drawn as is.
    Canvas top(64, 8), bottom(64, 8), left(8, 64), right(8, 64), face(64, 64);
    top.VGradient(0, 0, 64, 8, kFaceLight, kFaceTop);
    bottom.VGradient(0, 0, 64, 8, kFaceBottom, kFaceDark);
    left.HGradient(0, 0, 8, 64, kFaceLight, kFaceTop);
    right.HGradient(0, 0, 8, 64, kFaceBottom, kFaceDark);
    face.VGradient(0, 0, 64, 64, Rgb(70, 78, 94), Rgb(40, 45, 56));
    files->push_back({"Data/top.tga", top.Tga24()});
    files->push_back({"Data/bottom.tga", bottom.Tga24()});
    files->push_back({"Data/left.tga", left.Tga24()});
    files->push_back({"Data/right.tga", right.Tga24()});
    files->push_back({"Data/bground.tga", face.Tga24()});
    return true;
}

}  // namespace art
