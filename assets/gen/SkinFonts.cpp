/*
 * Draws font pictures from outline files through FontRaster: six FontImage sheets for the skin and
 * one TGA strip for the toolkit. Both paths measure the face's capital H first and hang its glyphs
 * on the baseline that gives. In BuildSkinFonts the order counts: Small must be rendered before
 * Mini can be aligned to its digits, and the pattern marks go in last because they replace glyphs
 * already drawn. A face that cannot be opened or has no H ends the build with a message.
 */
#include "assets/gen/SkinFonts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "assets/gen/FontRaster.h"
#include "engine/core/TgaWriter.h"

namespace art {

const char* const kMonoFontFile = "DejaVuSansMono.ttf";
const char* const kMonoBoldFontFile = "DejaVuSansMono-Bold.ttf";
const char* const kSansFontFile = "DejaVuSans.ttf";
const char* const kSkinLicenceEntry = "skin\\Fonts\\License.txt";

namespace {

struct OutlineFont {
    const char* file;
    int pixelHeight;
    double xScale;
    int cellWidth, advance;
    int capTopRow;  // the row the top of a capital letter lands on
};

// Std, StdBig, Small, (Mini is ours), Big, Bigger.
const OutlineFont kStd{kMonoFontFile, 11, 1.0, 8, 8, 2};
const OutlineFont kStdBig{kMonoBoldFontFile, 11, 1.0, 8, 8, 2};
const OutlineFont kSmall{kMonoFontFile, 10, 1.0, 7, 7, 2};
const OutlineFont kBig{kMonoBoldFontFile, 15, 1.0, 12, 12, 2};
const OutlineFont kBigger{kMonoBoldFontFile, 16, 2.5, 28, 28, 1};

// Our 3 x 5 pixel font for the Mini size: five rows of three bits per glyph.
struct MiniGlyph {
    char ch;
    const char* rows[5];
};
// Letters are listed as capitals, and DrawMini repeats each for its lower-case form. '*', '+' and
// ',' do not keep the shapes given here: AddPatternMarks clears and redraws them, and adds the '$'
// that has no entry.
const MiniGlyph kMini[] = {
    {'0', {"111", "101", "101", "101", "111"}}, {'1', {"010", "110", "010", "010", "111"}},
    {'2', {"111", "001", "111", "100", "111"}}, {'3', {"111", "001", "011", "001", "111"}},
    {'4', {"101", "101", "111", "001", "001"}}, {'5', {"111", "100", "111", "001", "111"}},
    {'6', {"111", "100", "111", "101", "111"}}, {'7', {"111", "001", "010", "010", "010"}},
    {'8', {"111", "101", "111", "101", "111"}}, {'9', {"111", "101", "111", "001", "111"}},
    {'A', {"010", "101", "111", "101", "101"}}, {'B', {"110", "101", "110", "101", "110"}},
    {'C', {"011", "100", "100", "100", "011"}}, {'D', {"110", "101", "101", "101", "110"}},
    {'E', {"111", "100", "110", "100", "111"}}, {'F', {"111", "100", "110", "100", "100"}},
    {'G', {"011", "100", "101", "101", "011"}}, {'H', {"101", "101", "111", "101", "101"}},
    {'I', {"111", "010", "010", "010", "111"}}, {'J', {"001", "001", "001", "101", "010"}},
    {'K', {"101", "101", "110", "101", "101"}}, {'L', {"100", "100", "100", "100", "111"}},
    {'M', {"101", "111", "111", "101", "101"}}, {'N', {"110", "101", "101", "101", "101"}},
    {'O', {"010", "101", "101", "101", "010"}}, {'P', {"110", "101", "110", "100", "100"}},
    {'Q', {"010", "101", "101", "110", "011"}}, {'R', {"110", "101", "110", "101", "101"}},
    {'S', {"011", "100", "010", "001", "110"}}, {'T', {"111", "010", "010", "010", "010"}},
    {'U', {"101", "101", "101", "101", "111"}}, {'V', {"101", "101", "101", "101", "010"}},
    {'W', {"101", "101", "111", "111", "101"}}, {'X', {"101", "101", "010", "101", "101"}},
    {'Y', {"101", "101", "010", "010", "010"}}, {'Z', {"111", "001", "010", "100", "111"}},
    {'-', {"000", "000", "111", "000", "000"}}, {'+', {"000", "010", "111", "010", "000"}},
    {'.', {"000", "000", "000", "000", "010"}}, {':', {"000", "010", "000", "010", "000"}},
    {'/', {"001", "001", "010", "100", "100"}}, {'#', {"101", "111", "101", "111", "101"}},
    {'=', {"000", "111", "000", "111", "000"}}, {'(', {"010", "100", "100", "100", "010"}},
    {')', {"010", "001", "001", "001", "010"}}, {'!', {"010", "010", "010", "000", "010"}},
    {'?', {"110", "001", "010", "000", "010"}}, {'_', {"000", "000", "000", "000", "111"}},
    {'\'', {"010", "010", "000", "000", "000"}}, {'<', {"001", "010", "100", "010", "001"}},
    {'>', {"100", "010", "001", "010", "100"}}, {'*', {"000", "101", "010", "101", "000"}},
    {'%', {"101", "001", "010", "100", "101"}}, {',', {"000", "000", "000", "010", "100"}},
    {'[', {"110", "100", "100", "100", "110"}}, {']', {"011", "001", "001", "001", "011"}},
};

// Byte values that have a character: printable ASCII and Latin-1.
bool Printable(int g) { return (g >= 33 && g <= 126) || (g >= 161 && g <= 255); }

bool RenderOutline(const std::string& dir, const OutlineFont& f, FontImage* img, std::string* error) {
    FontRaster raster;
    FaceSpec spec;
    spec.file = dir + "/" + f.file;
    spec.pixelHeight = f.pixelHeight;
    spec.xScale = f.xScale;
    if (!raster.Open(spec)) {
        *error = raster.Error();
        return false;
    }
    GlyphBits cap;
    if (!raster.Glyph('H', &cap)) {
        *error = std::string("the font ") + f.file + " has no capital H";
        return false;
    }
    // With capTopRow 2 and an H rising 8 rows above its baseline, the baseline is row 10 and the H
    // starts at 10 - 8 = row 2.
    const int baseline = f.capTopRow + cap.top;
    // Glyphs are centred on their advance box inside the cell.
    const int penX = (f.advance - cap.advance) / 2;
    for (int g = 0; g < FontImage::kGlyphs; ++g) {
        if (!Printable(g)) continue;
        GlyphBits b;
        // A character the face lacks leaves its cell blank and is no error, unlike a missing H,
        // which the placing of all the others rests on.
        if (!raster.Glyph(unsigned(g), &b)) continue;
        for (int y = 0; y < b.rows; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.At(x, y)) img->SetLit(g, penX + b.left + x, baseline - b.top + y);
    }
    return true;
}

// Fills columns 0 to 2 and rows topRow to topRow + 4; Mini's advance of 4 then leaves one blank
// column between characters.
void DrawMini(FontImage* img, int topRow) {
    for (const MiniGlyph& m : kMini) {
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (m.rows[r][c] == '1') {
                    img->SetLit((unsigned char)m.ch, c, topRow + r);
                    if (std::isupper((unsigned char)m.ch)) img->SetLit(std::tolower((unsigned char)m.ch), c, topRow + r);
                }
    }
}

// "$": a small dot in the middle of the cell; "*", "+", ",": one bar across
// the three cells, its ends inset by a pixel.
void AddPatternMarks(FontImage* img, int midRow) {
    const int adv = img->Advance();
    // Integer division held between 1 and 3: an advance of 4 gives 0, raised to 1; 12 gives a dot
    // of 2; 28 gives 5, cut to 3.
    const int dot = std::clamp(adv / 5, 1, 3);
    const int bar = std::clamp(adv / 6, 1, 3);
    // Without this the marks would be laid over the asterisk, plus and comma drawn earlier.
    for (int g : {'$', '*', '+', ','}) img->Clear(g);
    const int dotX = (adv - dot) / 2;
    for (int y = 0; y < dot; ++y)
        for (int x = 0; x < dot; ++x) img->SetLit('$', dotX + x, midRow - dot / 2 + y);
    const int top = midRow - bar / 2;
    for (int y = top; y < top + bar; ++y) {
        // Set side by side, the three cells read as one bar. At advance 8 they light columns 1 to
        // 7, 0 to 7 and 0 to 6, so 22 of 24 columns are lit with a free pixel at each end.
        for (int x = 1; x < adv; ++x) img->SetLit('*', x, y);
        for (int x = 0; x < adv; ++x) img->SetLit('+', x, y);
        for (int x = 0; x < adv - 1; ++x) img->SetLit(',', x, y);
    }
}

// Takes '0' as the measure for the digits: rows 2 to 9 give 5, rounded down. A font with no ink
// there falls back to the middle of the cell.
int MidRowOfDigits(const FontImage& img) {
    int top = 0, bottom = 0;
    if (!img.RowBounds('0', &top, &bottom)) return FontImage::kCellRows / 2;
    return (top + bottom) / 2;
}

}  // namespace

bool BuildSkinFonts(const std::string& fontDir, std::vector<FontImage>* fonts, std::string* error) {
    fonts->clear();
    // The nullptr keeps Mini's place at index 3; the steps below and SkinPainter reach the fonts
    // by position.
    const OutlineFont* outline[] = {&kStd, &kStdBig, &kSmall, nullptr, &kBig, &kBigger};
    for (const OutlineFont* f : outline) {
        if (!f) {
            fonts->emplace_back(5, 4);
            continue;
        }
        fonts->emplace_back(f->cellWidth, f->advance);
        // The pointer from back() is used up before the next emplace_back, which may move the
        // images. On failure the vector stays partly filled.
        if (!RenderOutline(fontDir, *f, &fonts->back(), error)) return false;
    }
    // Mini sits centred on the Small font's digits, the font it stands beside.
    const int smallMid = MidRowOfDigits((*fonts)[2]);
    DrawMini(&(*fonts)[3], smallMid - 2);
    // Starts at 1 to leave Std its ordinary punctuation. Mini needs its digits by now, as its own
    // '0' sets the row of its marks.
    for (size_t i = 1; i < fonts->size(); ++i) AddPatternMarks(&(*fonts)[i], MidRowOfDigits((*fonts)[i]));
    return true;
}

bool BuildToolkitFont(const std::string& fontDir, std::vector<uint8_t>* tga, std::string* error) {
    constexpr int kCell = 16, kCells = 224;
    FontRaster raster;
    FaceSpec spec;
    spec.file = fontDir + "/" + kSansFontFile;
    spec.pixelHeight = 12;
    if (!raster.Open(spec)) {
        *error = raster.Error();
        return false;
    }
    GlyphBits cap;
    if (!raster.Glyph('H', &cap)) {
        *error = std::string("the font ") + kSansFontFile + " has no capital H";
        return false;
    }
    const int baseline = 2 + cap.top;
    std::vector<uint8_t> px(size_t(kCell) * kCell * kCells * 3, 0);
    for (int k = 1; k < kCells; ++k) {
        const int g = 32 + k;
        if (!Printable(g)) continue;
        GlyphBits b;
        if (!raster.Glyph(unsigned(g), &b)) continue;
        // Glyphs start one pixel in. One whose left offset is below -1 is moved to column 0
        // instead of losing its first columns.
        const int x0 = std::max(0, 1 + b.left);
        for (int y = 0; y < b.rows; ++y)
            for (int x = 0; x < b.width; ++x) {
                const int col = x0 + x, row = baseline - b.top + y;
                // Ink beyond the cell is dropped; otherwise it would land in a neighbouring cell
                // or outside px.
                if (!b.At(x, y) || col >= kCell || row < 0 || row >= kCell) continue;
                // Cells are stacked downwards, so the pixel row is k * 16 + row. For 'A', k is 33;
                // row 2, column 1 is pixel 530 * 16 + 1 = 8481, at byte 25443.
                uint8_t* p = &px[((size_t(k) * kCell + size_t(row)) * kCell + size_t(col)) * 3];
                std::memset(p, 255, 3);
            }
    }
    *tga = EncodeTga(kCell, kCell * kCells, 24, px);
    return !tga->empty();
}

}  // namespace art
