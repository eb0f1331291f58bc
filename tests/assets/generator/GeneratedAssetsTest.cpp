// The generated skin, data archive and toolkit pictures, read back through the
// tracker's own pack, TGA and font readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "support/TestSupport.h"
#include "app/config/SkinArchive.h"
#include "layouts/Layout.h"
#include "layouts/SkinBitmapTable.h"
#include "app/video/Font.h"
#include "assets/gen/Generator.h"
#include "assets/gen/Theme.h"
#include "layouts/AdvEditLayout.h"
#include "layouts/InsEExtLayout.h"
#include "layouts/InstrEdLayout.h"
#include "layouts/InstrFltLayout.h"
#include "layouts/SongInfoLayout.h"
#include "engine/core/ImageLoader.h"
#include "engine/core/PackFile.h"

namespace {

// The files the build made (the test program depends on the generating target).
class GeneratedAssets : public ::testing::Test {
protected:
    // Run gives paths to the files the tracker uses, such as the default skin and Orvel.dat; Test
    // gives paths to the older skin made for the fallback test.
    static std::string Run(const std::string& rel) { return std::string(RIV_RUN_DIR) + "/" + rel; }
    static std::string Test(const std::string& rel) { return std::string(RIV_TEST_SKIN_DIR) + "/" + rel; }
};

// result starts at 1 because 0 means success, so an Image that was never loaded does not pass for
// a good one. px holds three bytes per pixel even when bits says the file has 32.
struct Image {
    uint32_t result = 1;
    int32_t w = 0, h = 0, bits = 0;
    std::vector<uint8_t> px;  // B, G, R
};

// mask chooses the alpha test used for keying, 0 for the normal one and 1 for the inverted one. A
// failed load is reported only through result, so callers check that before they index px.
Image Load(PackFile* pack, const char* name, uint8_t mask = 0) {
    Image im;
    im.result = LoadImagePixels(pack, name, im.px, &im.w, &im.h, &im.bits, mask);
    return im;
}

// i counts pixels, not bytes, and is not checked against the size of px. Black is the colour key,
// so this also tells whether a pixel was keyed out.
bool IsBlack(const Image& im, size_t i) { return im.px[i * 3] == 0 && im.px[i * 3 + 1] == 0 && im.px[i * 3 + 2] == 0; }

// Sizes the screens rely on: where a screen draws a picture by its size or
// takes a part of it, the picture must be at least that large.
struct SizeCase {
    uint32_t id;
    int w, h, bits;
};
// The ids must be unique, because the test copies the rows into a map where a later row would
// replace an earlier one. The comparison there is exact, so a picture made larger needs its row
// changed as well.
const SizeCase kSizes[] = {
    {45, 20, 240, 32}, {46, 20, 240, 32},  {50, 5, 108, 32},  {53, 7, 7, 32},    {54, 9, 9, 32},
    {56, 257, 13, 24}, {58, 130, 13, 24},  {62, 800, 16, 24}, {63, 800, 16, 24}, {66, 12, 7, 32},
    {68, 8, 4, 24},    {72, 1, 114, 24},   {75, 800, 13, 24}, {76, 800, 13, 24}, {77, 9, 50, 24},
    {78, 14, 80, 24},  {79, 9, 50, 24},    {80, 14, 80, 24},  {81, 1, 352, 24},  {82, 96, 13, 24},
    {83, 340, 44, 24}, {120, 800, 6, 24},  {190, 12, 18, 32}, {191, 16, 20, 32}, {193, 16, 20, 32},
    {194, 800, 13, 24}, {195, 16, 16, 32}, {258, 16, 16, 32}, {322, 16, 16, 32}, {386, 16, 16, 32},
};

}  // namespace

// The marker has to be the archive's first entry, not merely present in it. Entry names are stored
// with backslashes, unlike the paths of the files on disk.
TEST_F(GeneratedAssets, DefaultSkinCarriesTheCurrentMarkerFirst) {
    const std::string path = Run("Skins/Default.ovs");
    EXPECT_EQ(GetSkinVersion(path.c_str()), kCurrentSkinVersion);
    PackFile pack(path.c_str());
    ASSERT_TRUE(pack.IsOpen());
    EXPECT_STREQ(pack.GetEntry(0)->name, "skin\\Version081");
}

TEST_F(GeneratedAssets, EveryBitmapOfTheTableLoadsAtItsSize) {
    PackFile skin(Run("Skins/Default.ovs").c_str());
    PackFile data(Run("Orvel.dat").c_str());
    ASSERT_TRUE(skin.IsOpen());
    ASSERT_TRUE(data.IsOpen());
    std::map<uint32_t, SizeCase> sizes;
    for (const SizeCase& c : kSizes) sizes[c.id] = c;
    int checked = 0;
    // The id range has gaps, which show as empty names and are skipped. Each remaining entry says
    // which of the two archives holds it, so one loop checks both. A failed load ends the test at
    // once, since the sizes that follow would mean nothing.
    for (uint32_t id = 0; id < kSkinBitmapIds; ++id) {
        const SkinBitmapEntry e = GetSkinBitmapEntry(id);
        if (e.name.empty()) continue;
        PackFile* pack = e.fromDataPack ? &data : &skin;
        const Image im = Load(pack, e.name.c_str());
        ASSERT_EQ(im.result, 0u) << id << " " << e.name;
        ++checked;
        // Ids that are the background of a screen have a layout, and the picture must match it
        // exactly because the layout's regions are positions in that picture. Other ids give null
        // here.
        if (const ScreenLayout* l = FindScreenLayout(id)) {
            EXPECT_EQ(im.w, l->width) << e.name;
            EXPECT_EQ(im.h, l->height) << e.name;
            EXPECT_EQ(im.bits, 24) << e.name;
        }
        auto s = sizes.find(id);
        if (s != sizes.end()) {
            EXPECT_EQ(im.w, s->second.w) << e.name;
            EXPECT_EQ(im.h, s->second.h) << e.name;
            EXPECT_EQ(im.bits, s->second.bits) << e.name;
        }
        // The division rounds down, so with a step of 4 a picture needs a width of at least 40 to
        // give the 10 pixels asked for.
        if (e.decimateStep > 0) {
            EXPECT_GE(im.w / e.decimateStep, 10) << "narrowest mute cover of " << id;
        }
    }
    // Without this count the test would also pass on a table of empty names, where nothing gets
    // loaded.
    EXPECT_GT(checked, 300);
    // The about picture's drawing surface comes from the data archive.
    const Image about = Load(&data, "data\\aboutgfx.tga");
    EXPECT_EQ(about.w, 342);
    EXPECT_EQ(about.h, 104);
}

TEST_F(GeneratedAssets, LitTwinDiffersFromEveryBackground) {
    PackFile skin(Run("Skins/Default.ovs").c_str());
    size_t n = 0;
    const ScreenLayout* const* all = GetScreenLayouts(&n);
    for (size_t i = 0; i < n; ++i) {
        // The pressed picture of a screen has the id after its background, so backgroundId + 1
        // below is valid only for layouts that pass this test.
        if (!HasPressedTwin(*all[i])) continue;
        const Image normal = Load(&skin, GetSkinBitmapEntry(all[i]->backgroundId).name.c_str());
        const Image lit = Load(&skin, GetSkinBitmapEntry(all[i]->backgroundId + 1).name.c_str());
        ASSERT_EQ(normal.result, 0u);
        ASSERT_EQ(lit.result, 0u);
        EXPECT_EQ(normal.w, lit.w);
        EXPECT_EQ(normal.h, lit.h);
        // Every button area painted into the picture must look different when lit.
        for (size_t r = 0; r < PaintedRegionCount(*all[i]); ++r) {
            const LayoutRegion& g = all[i]->regions[r];
            if (g.kind != RegionKind::Button && g.kind != RegionKind::Toggle) continue;
            // The sample lies two pixels in from the region's left edge at half its height. For a
            // region at (10, 20) that is 13 high in a picture 800 wide, this is row 26 and column
            // 12, pixel 20812. The same index is used in both pictures, which is why their sizes
            // have to agree.
            const size_t centre = size_t(g.y + g.h / 2) * size_t(normal.w) + size_t(g.x + 2);
            EXPECT_NE(std::memcmp(&normal.px[centre * 3], &lit.px[centre * 3], 3), 0)
                << all[i]->name << " region " << r;
        }
    }
}

// Captions are drawn into the pictures in the Std, Small or Mini font,
// whichever fits: a caption must fit at least in the smallest.
TEST(ScreenLayoutCaptions, FitTheirRegions) {
    size_t n = 0;
    const ScreenLayout* const* all = GetScreenLayouts(&n);
    for (size_t i = 0; i < n; ++i)
        for (size_t r = 0; r < all[i]->regionCount; ++r) {
            const LayoutRegion& g = all[i]->regions[r];
            const int len = int(std::strlen(g.caption));
            if (len == 0) continue;
            // The narrowest font sets the limit, with two pixels to spare. With an advance of 4, a
            // caption of ten letters takes 40 pixels and needs a region at least 42 wide. This
            // loop covers every region of a layout, including those beyond PaintedRegionCount.
            EXPECT_LE(len * FontSpecOf(FontId::Mini).advance, g.w - 2) << all[i]->name << ": " << g.caption;
            EXPECT_GE(g.h, 8) << all[i]->name << ": " << g.caption;
        }
}

// Right and bottom edges are exclusive, so regions that merely touch do not overlap: one from x =
// 0 with width 10 and one starting at x = 10 are clear of each other.
bool Overlap(const LayoutRegion& a, const LayoutRegion& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Inside(const LayoutRegion& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// A label region with an empty caption does not count, because it would have no ink to look for.
bool IsLabel(const LayoutRegion& r) { return r.kind == RegionKind::Label && *r.caption; }

// A label's text is drawn in the picture inside the label's own area, which
// lies in the picture and clear of every other region (controls, the wells
// the screen writes its values into, other labels); label ink is the only
// ink of its colour, so none may fall outside a label.
TEST_F(GeneratedAssets, LabelsAreDrawnInsideTheirAreaClearOfEveryRegion) {
    // The test first checks the label rectangles alone, then searches the pictures for pixels of
    // the label colour and assigns each to a label. The first part proves that labels do not
    // overlap, so in the second part the first label found to contain a pixel is its only possible
    // owner.
    PackFile skin(Run("Skins/Default.ovs").c_str());
    const art::Colour ink = art::theme::kFont2;
    size_t n = 0;
    const ScreenLayout* const* all = GetScreenLayouts(&n);
    for (size_t i = 0; i < n; ++i) {
        const ScreenLayout& l = *all[i];
        const size_t painted = PaintedRegionCount(l);
        for (size_t a = 0; a < painted; ++a) {
            if (!IsLabel(l.regions[a])) continue;
            const LayoutRegion& g = l.regions[a];
            EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.w <= l.width && g.y + g.h <= l.height)
                << l.name << ": \"" << g.caption << "\" outside the picture";
            for (size_t b = 0; b < painted; ++b)
                if (b != a) EXPECT_FALSE(Overlap(g, l.regions[b])) << l.name << ": \"" << g.caption << "\" over region " << b;
        }
        // The normal and the pressed picture are drawn separately, so a label could be missing
        // from just one of them; both are searched when the screen has a twin.
        for (bool lit : {false, true}) {
            if (lit && !HasPressedTwin(l)) continue;
            const Image im = Load(&skin, GetSkinBitmapEntry(l.backgroundId + (lit ? 1 : 0)).name.c_str());
            ASSERT_EQ(im.result, 0u) << l.name;
            std::vector<int> inkOf(painted, 0);
            int stray = 0, strayX = -1, strayY = -1;
            for (int y = 0; y < im.h; ++y)
                for (int x = 0; x < im.w; ++x) {
                    const uint8_t* p = &im.px[(size_t(y) * size_t(im.w) + size_t(x)) * 3];
                    if (p[0] != ink.b || p[1] != ink.g || p[2] != ink.r) continue;
                    // painted is one past the last valid index and stands for "no owner yet",
                    // which also stops the search as soon as a label is found.
                    size_t owner = painted;
                    for (size_t a = 0; a < painted && owner == painted; ++a)
                        if (IsLabel(l.regions[a]) && Inside(l.regions[a], x, y)) owner = a;
                    if (owner < painted) {
                        ++inkOf[owner];
                    } else if (stray++ == 0) {
                        strayX = x;
                        strayY = y;
                    }
                }
            EXPECT_EQ(stray, 0) << l.name << (lit ? "p" : "") << ": label ink outside every label, first at " << strayX
                                << "," << strayY;
            for (size_t a = 0; a < painted; ++a)
                if (IsLabel(l.regions[a])) EXPECT_GT(inkOf[a], 0) << l.name << ": \"" << l.regions[a].caption << "\" not drawn";
        }
    }
}

// Every group of controls and values whose purpose is not on its own face has
// a label beside it: on its left or right in the same row, or above it in the
// same column.
TEST(ScreenLayoutLabels, NameEachGroupFromBeside) {
    // control and label are indices into the layout's regions. The control need not be something
    // to click: values appear here too, and the remap heading is checked against another label
    // below it.
    struct Case {
        const char* group;
        const ScreenLayout& layout;
        size_t control, label;
        const char* caption;
    };
    const auto adv = [](AdvEditRegion r) { return size_t(r); };
    // The Up button stands for its whole cell of the transpose grid, so a row or column label is
    // measured from that button.
    const auto grid = [](TransposeRange r, TransposeSet s) { return TransposeRegion(r, s, TransposeStep::Up); };
    // An envelope panel is a block of consecutive regions used in more than one screen, so its
    // regions are found from the index where the block starts plus the position within the panel.
    const auto env = [](EnvPanelRegion r) { return EnvRegionIndex(size_t(InstrEdRegion::VolumeEnvelope), r); };
    const Case cases[] = {
        {"transpose track row", kAdvEditLayout, grid(TransposeRange::Track, TransposeSet::CurrentInstrument),
         adv(AdvEditRegion::TrackRowLabel), "Track"},
        {"transpose pattern row", kAdvEditLayout, grid(TransposeRange::Pattern, TransposeSet::CurrentInstrument),
         adv(AdvEditRegion::PatternRowLabel), "Pattern"},
        {"transpose song row", kAdvEditLayout, grid(TransposeRange::Song, TransposeSet::CurrentInstrument),
         adv(AdvEditRegion::SongRowLabel), "Song"},
        {"transpose block row", kAdvEditLayout, grid(TransposeRange::Block, TransposeSet::CurrentInstrument),
         adv(AdvEditRegion::BlockRowLabel), "Block"},
        {"current-instrument column", kAdvEditLayout, grid(TransposeRange::Track, TransposeSet::CurrentInstrument),
         adv(AdvEditRegion::CurrentInstrumentColumnLabel), "Current instrument"},
        {"all-notes column", kAdvEditLayout, grid(TransposeRange::Track, TransposeSet::AllNotes),
         adv(AdvEditRegion::AllNotesColumnLabel), "All notes"},
        {"remap source number", kAdvEditLayout, adv(AdvEditRegion::RemapSourceValue),
         adv(AdvEditRegion::RemapSourceLabel), "From source"},
        {"remap current number", kAdvEditLayout, adv(AdvEditRegion::RemapCurrentValue),
         adv(AdvEditRegion::RemapCurrentLabel), "To current"},
        {"remap heading", kAdvEditLayout, adv(AdvEditRegion::RemapSourceLabel), adv(AdvEditRegion::RemapLabel),
         "Remap instrument"},
        {"interpolation", kAdvEditLayout, adv(AdvEditRegion::Interpolate), adv(AdvEditRegion::InterpolateLabel),
         "Interpolate block effect"},
        {"source instrument", kAdvEditLayout, adv(AdvEditRegion::SourceInstrumentValue),
         adv(AdvEditRegion::SourceInstrumentLabel), "Src. ins."},
        {"source sample", kAdvEditLayout, adv(AdvEditRegion::SourceSampleValue), adv(AdvEditRegion::SourceSampleLabel),
         "smp."},
        {"current instrument", kAdvEditLayout, adv(AdvEditRegion::CurrentInstrumentValue),
         adv(AdvEditRegion::CurrentInstrumentLabel), "Cur. ins."},
        {"current sample", kAdvEditLayout, adv(AdvEditRegion::CurrentSampleValue),
         adv(AdvEditRegion::CurrentSampleLabel), "smp."},
        {"song synths", kSongInfoLayout, size_t(SongInfoRegion::Synths), size_t(SongInfoRegion::SynthsLabel), "Synths"},
        {"song effects", kSongInfoLayout, size_t(SongInfoRegion::Effects), size_t(SongInfoRegion::EffectsLabel),
         "Effects"},
        {"envelope sustain value", kInstrEdLayout, env(EnvPanelRegion::SustainValue), env(EnvPanelRegion::SustainLabel),
         "Sustain"},
        {"envelope loop switch", kInstrEdLayout, env(EnvPanelRegion::Loop), env(EnvPanelRegion::LoopLabel), "Loop"},
        {"envelope loop start", kInstrEdLayout, env(EnvPanelRegion::LoopStartValue), env(EnvPanelRegion::LoopStartLabel),
         "Start"},
        {"envelope loop end", kInstrEdLayout, env(EnvPanelRegion::LoopEndValue), env(EnvPanelRegion::LoopEndLabel), "End"},
        {"filter envelope sustain value", kInstrFltLayout,
         EnvRegionIndex(size_t(InstrFltRegion::ResonanceEnvelope), EnvPanelRegion::SustainValue),
         EnvRegionIndex(size_t(InstrFltRegion::ResonanceEnvelope), EnvPanelRegion::SustainLabel), "Sustain"},
        {"filter switch", kInstrFltLayout, size_t(InstrFltRegion::FilterOn), size_t(InstrFltRegion::FilterLabel),
         "Filter"},
        {"MIDI or synth output switch", kInsEExtLayout, size_t(InsEExtRegion::OutputOn),
         size_t(InsEExtRegion::Count) - 1, "Output"},
    };
    constexpr int kBeside = 8;  // the widest gap between a label and what it names
    for (const Case& c : cases) {
        const LayoutRegion& g = c.layout.regions[c.control];
        const LayoutRegion& t = c.layout.regions[c.label];
        EXPECT_EQ(t.kind, RegionKind::Label) << c.group;
        EXPECT_STREQ(t.caption, c.caption) << c.group;
        // Sharing one pixel row is enough for the same row, and likewise for columns. A label from
        // x = 10 with width 40 ends at 50: a control at 56 leaves a gap of 6 and passes, one at 59
        // leaves 9 and fails. A label below its control is not accepted.
        const bool sameRow = t.y < g.y + g.h && g.y < t.y + t.h;
        const bool sameColumn = t.x < g.x + g.w && g.x < t.x + t.w;
        const bool left = sameRow && t.x + t.w <= g.x && g.x - (t.x + t.w) <= kBeside;
        const bool right = sameRow && g.x + g.w <= t.x && t.x - (g.x + g.w) <= kBeside;
        const bool above = sameColumn && t.y + t.h <= g.y && g.y - (t.y + t.h) <= kBeside;
        EXPECT_TRUE(left || right || above) << c.group << ": \"" << t.caption << "\" is not beside what it names";
    }
}

TEST_F(GeneratedAssets, FontsDecodeToGlyphRuns) {
    PackFile skin(Run("Skins/Default.ovs").c_str());
    for (int i = 0; i < kFontCount; ++i) {
        const FontSpec& spec = FontSpecOf(FontId(i));
        int32_t w = 0, h = 0, bits = 0;
        // The header is probed before the font is loaded, so a wrong size is reported as such. The
        // height has to hold 256 cells, and the byte count has to fit the font's image buffer: a
        // width of 28 gives 28 * 4096 * 3 = 344064 bytes.
        ASSERT_EQ(ProbeTga(&skin, spec.file, &w, &h, &bits), 0u) << spec.file;
        EXPECT_EQ(w, spec.cellWidth) << spec.file;
        EXPECT_EQ(h, 256 * GFont::kCellRows) << spec.file;
        EXPECT_EQ(bits, 24) << spec.file;
        EXPECT_LE(size_t(w) * size_t(h) * 3, GFont::kImageBytes) << spec.file;

        auto font = std::make_unique<GFont>();
        ASSERT_EQ(font->Load(24, 800 * 3, &skin, spec.file, spec.cellWidth, spec.advance), 0) << spec.file;
        EXPECT_EQ(font->GlyphOf(' ').runCount, 0) << spec.file;
        // The Mini font is tested without lower-case letters, so text drawn in it should not count
        // on them.
        const bool mini = FontId(i) == FontId::Mini;
        for (unsigned char c : std::string(mini ? "0123456789ABCDEFZ-" : "0123456789ABCDEFZazgq#-")) {
            EXPECT_GT(font->GlyphOf(c).runCount, 0) << spec.file << " '" << c << "'";
        }
        // The comparison is strict because a glyph that reaches the limit may have lost pixels
        // there, and its count alone would not show it.
        for (int g = 0; g < 256; ++g) EXPECT_LT(font->GlyphOf(uint8_t(g)).runCount, GFont::kMaxRuns) << spec.file << " " << g;
        // A glyph stays inside its 16 rows and its cell.
        const GFont::Glyph& a = font->GlyphOf('A');
        for (int k = 0; k < a.runCount; ++k) {
            EXPECT_LT(a.row[k], GFont::kCellRows);
            EXPECT_LT(a.column[k], spec.cellWidth);
        }
        // Drawn into a 24-bit frame, 'A' lights exactly its glyph's pixels inside its cell.
        std::vector<uint8_t> frame(800 * 600 * 3, 0);
        font->SetTarget(frame.data(), 800, 600);
        font->DrawTextColour(10, 10, 0xFFFFFF, "A");
        int lit = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (frame[(size_t(y) * 800 + size_t(x)) * 3] == 0xFF) {
                    ++lit;
                    EXPECT_TRUE(x >= 10 && x < 10 + spec.cellWidth && y >= 10 && y < 10 + GFont::kCellRows)
                        << spec.file << " at " << x << "," << y;
                }
        EXPECT_EQ(lit, a.runCount) << spec.file;
        // Pattern fonts: "$" is the empty mark, "*+," the three cells of the note-off bar.
        if (FontId(i) != FontId::Std) {
            for (unsigned char c : std::string("$*+,")) EXPECT_GT(font->GlyphOf(c).runCount, 0) << spec.file << c;
            EXPECT_LT(font->GlyphOf('$').runCount, font->GlyphOf('+').runCount) << spec.file;
        }
    }
}

TEST_F(GeneratedAssets, ColoursAreReadableAndNotTheColourKey) {
    PackFile skin(Run("Skins/Default.ovs").c_str());
    for (const char* name : {"skin\\Colors\\font1.tga", "skin\\Colors\\font2.tga", "skin\\Colors\\font3.tga",
                             "skin\\Colors\\lines.tga", "skin\\Colors\\Selection.tga"}) {
        // The first pixel stands for the whole colour picture. Black would be the key value, and
        // as a text colour 0 has a special meaning: it drops the shadow or selects the font's own
        // colour, depending on the call.
        const Image im = Load(&skin, name);
        ASSERT_EQ(im.result, 0u) << name;
        EXPECT_FALSE(IsBlack(im, 0)) << name;
    }
}

TEST_F(GeneratedAssets, DataArchiveEntriesAndSizes) {
    PackFile data(Run("Orvel.dat").c_str());
    ASSERT_TRUE(data.IsOpen());
    struct Raw {
        const char* name;
        uint32_t size;
    } raws[] = {{"data\\abouttable.raw", 106704}, {"data\\abouttexture.raw", 262144}};
    // Select makes an entry current and SelectedSize then refers to that entry, so the order of
    // the two calls matters. The size 106704 equals 342 * 104 * 3, three bytes for each pixel of
    // the about picture checked below.
    for (const Raw& r : raws) {
        ASSERT_TRUE(data.Select(r.name)) << r.name;
        EXPECT_EQ(data.SelectedSize(), r.size) << r.name;
    }
    struct Pic {
        const char* name;
        int w, h, bits;
    } pics[] = {{"data\\loading.tga", 800, 600, 32},
                {"data\\rect.tga", 9, 10, 24},
                {"data\\mouse.tga", 12, 20, 32},
                {"data\\aboutgfx.tga", 342, 104, 24}};
    for (const Pic& p : pics) {
        const Image im = Load(&data, p.name);
        ASSERT_EQ(im.result, 0u) << p.name;
        EXPECT_EQ(im.w, p.w) << p.name;
        EXPECT_EQ(im.h, p.h) << p.name;
        EXPECT_EQ(im.bits, p.bits) << p.name;
    }
    for (const char* t : {"data\\faqs.txt", "data\\bugs.txt", "data\\effects.txt", "data\\fontlicense.txt"})
        EXPECT_TRUE(data.Select(t)) << t;
}

// The curtain draws the picture twice, with the normal and the inverted alpha
// test: together the two layers cover every pixel exactly once.
TEST_F(GeneratedAssets, LoadingPictureHasTwoComplementaryLayers) {
    PackFile data(Run("Orvel.dat").c_str());
    const Image a = Load(&data, "data\\loading.tga", 0);
    const Image b = Load(&data, "data\\loading.tga", 1);
    ASSERT_EQ(a.result, 0u);
    ASSERT_EQ(b.result, 0u);
    size_t inA = 0, inB = 0;
    // A keyed-out pixel becomes black, so exactly one of the two layers must be black at each
    // position. This also means the picture may not contain visible black: such a pixel would be
    // black in both layers and fail here. The two counts add up to 800 * 600 = 480000, and each
    // layer must have more than 100000.
    for (size_t i = 0; i < size_t(a.w) * size_t(a.h); ++i) {
        const bool keyA = IsBlack(a, i), keyB = IsBlack(b, i);
        ASSERT_NE(keyA, keyB) << "pixel " << i;
        inA += keyA ? 0 : 1;
        inB += keyB ? 0 : 1;
    }
    EXPECT_GT(inA, 100000u);
    EXPECT_GT(inB, 100000u);
}

TEST_F(GeneratedAssets, TunnelTableStaysInsideTheTexture) {
    PackFile data(Run("Orvel.dat").c_str());
    ASSERT_TRUE(data.Select("data\\abouttable.raw"));
    std::vector<uint8_t> table(106704);
    ASSERT_TRUE(data.Read(table.data(), uint32_t(table.size())));
    // The tunnel runs through many texture rows and all around.
    std::vector<bool> rows(256), cols(256);
    // The first byte of each entry is a texture column and the second a row. A byte cannot go past
    // 255, so a texture of 256 x 256 is never left. Marking the values seen and counting the marks
    // gives the number of different ones, which would be small if the table were flat or filled
    // with one value.
    for (size_t p = 0; p < table.size(); p += 3) {
        cols[table[p]] = true;
        rows[table[p + 1]] = true;
    }
    EXPECT_GT(std::count(cols.begin(), cols.end(), true), 200);
    EXPECT_GT(std::count(rows.begin(), rows.end(), true), 100);
}

TEST_F(GeneratedAssets, HelpTextsFollowTheHelpScreenFormat) {
    PackFile data(Run("Orvel.dat").c_str());
    for (const char* name : {"data\\faqs.txt", "data\\bugs.txt", "data\\effects.txt"}) {
        ASSERT_TRUE(data.Select(name));
        std::string text(data.SelectedSize(), '\0');
        ASSERT_TRUE(data.Read(text.data(), uint32_t(text.size())));
        ASSERT_GE(text.size(), 2u);
        // The final line break is checked first because the loop below depends on it: each pass
        // looks for the next '\r' and moves two characters past it, so a well-formed text ends
        // with start exactly at its size. The check on cr + 1 keeps the read of the next character
        // inside the text.
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
        size_t start = 0, titles = 0;
        while (start < text.size()) {
            const size_t cr = text.find('\r', start);
            ASSERT_NE(cr, std::string::npos) << name;
            ASSERT_LT(cr + 1, text.size());
            EXPECT_EQ(text[cr + 1], '\n') << name << " at " << cr;
            const std::string line = text.substr(start, cr - start);
            EXPECT_EQ(line.find('\n'), std::string::npos) << name;
            EXPECT_LE(line.size(), 74u) << name << ": " << line;
            // Only printable ASCII passes, so a tab fails as well as an accented letter.
            for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << name << ": " << line;
            if (!line.empty() && line[0] == '>') {
                ++titles;
                // Titles use the 28-pixel font from x = 170 and must end before the scroll bar.
                EXPECT_LE(170 + 28 * int(line.size() - 1), 782) << name << ": " << line;
            }
            start = cr + 2;
        }
        EXPECT_GE(titles, 1u) << name;
    }
}

TEST_F(GeneratedAssets, EffectHelpCoversTheVolumeColumnAndEveryEffect) {
    PackFile data(Run("Orvel.dat").c_str());
    ASSERT_TRUE(data.Select("data\\effects.txt"));
    std::string text(data.SelectedSize(), '\0');
    ASSERT_TRUE(data.Read(text.data(), uint32_t(text.size())));
    // The leading "\n" ties each search to the start of a line, so a mention inside a sentence
    // does not count. It also means that an entry on the very first line of the text would not be
    // found.
    for (const char* vol : {"\n00-80 ", "\n6x ", "\n7x ", "\n8x ", "\n9x ", "\nCx "})
        EXPECT_NE(text.find(vol), std::string::npos) << vol;
    // Effects 0x00 - 0x14 are written 0-9, A-K.
    for (char e : std::string("0123456789ABCDEFGHIJK")) {
        const std::string start = std::string("\n") + e + "x";
        EXPECT_NE(text.find(start), std::string::npos) << e;
    }
}

TEST_F(GeneratedAssets, ToolkitPicturesAndFont) {
    int32_t w = 0, h = 0, bits = 0;
    // One buffer serves every picture in this test and its size is passed along as the limit. The
    // null pack makes the reader take the name as a path on disk.
    std::vector<uint8_t> px(4 * 1024 * 1024);
    const std::string font = Run("Data/Fonts/Default.tga");
    ASSERT_EQ(ReadImageKeyed(nullptr, font.c_str(), &w, &h, px.data(), px.size(), &bits, 0), 0u);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 224 * 16);
    EXPECT_EQ(bits, 24);
    // The font begins at the space character, so its 224 cells hold codes 32 to 255 and 'A' is
    // cell 33, starting at row 528. A smaller code would index outside the buffer. The mean is
    // rounded down, so a pixel whose channels add up to less than 3 counts as empty.
    auto ink = [&](int ch) {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint8_t* p = &px[((size_t(ch - 32) * 16 + size_t(y)) * 16 + size_t(x)) * 3];
                n += (p[0] + p[1] + p[2]) / 3 > 0 ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ(ink(' '), 0);
    for (int c : {'A', 'g', '0', 'W', '~'}) EXPECT_GT(ink(c), 0) << char(c);
    // These loads overwrite px, so ink must not be used after this point.
    for (const char* t : {"Data/Textures/Default.tga", "Data/Textures/Default2.tga", "Data/Textures/Default3.tga",
                          "Data/top.tga", "Data/bottom.tga", "Data/left.tga", "Data/right.tga", "Data/bground.tga"}) {
        const std::string path = Run(t);
        ASSERT_EQ(ReadImageKeyed(nullptr, path.c_str(), &w, &h, px.data(), px.size(), &bits, 0), 0u) << t;
        EXPECT_EQ(bits, 24) << t;
        EXPECT_LE(size_t(w) * size_t(h) * 3, size_t(4194304)) << t;
    }
}

TEST_F(GeneratedAssets, SmallOlderSkinForTheFallback) {
    const std::string path = Test("Skins/Old078.ovs");
    EXPECT_EQ(GetSkinVersion(path.c_str()), kSkinVersion078);
    PackFile pack(path.c_str());
    ASSERT_TRUE(pack.IsOpen());
    EXPECT_STREQ(pack.GetEntry(0)->name, "skin\\Version078");
    // The names come from the same table as for the default skin. Each id listed must have a
    // layout, because the result of FindScreenLayout is used without a null check.
    for (uint32_t id : {7u, 8u, 11u, 12u, 13u, 14u}) {
        const Image im = Load(&pack, GetSkinBitmapEntry(id).name.c_str());
        ASSERT_EQ(im.result, 0u) << id;
        EXPECT_EQ(im.w, FindScreenLayout(id)->width) << id;
    }
    // Ids it lacks come from the default skin.
    EXPECT_FALSE(pack.Select("skin\\Fonts\\Std.tga"));
    EXPECT_FALSE(pack.Select("skin\\BGrounds\\Mixer.tga"));
}

// A fresh generation makes the build's files again, byte for byte.
TEST_F(GeneratedAssets, SameBytesOnEveryRun) {
    // The second run stays in memory and is compared with the files on disk, so the generator may
    // not let a clock, a random seed or an unstable order reach its output. A file on disk that
    // the generator no longer makes goes unnoticed, since the loops follow the new list.
    art::GeneratedAssets again;
    std::string error;
    ASSERT_TRUE(art::GenerateAssets(art::kDefaultFontDir, &again, &error)) << error;
    ASSERT_FALSE(again.run.empty());
    ASSERT_FALSE(again.test.empty());
    // Comparing inside EXPECT_TRUE keeps a failure to the file's path; EXPECT_EQ would try to
    // print the bytes of both vectors.
    for (const art::GeneratedFile& f : again.run) EXPECT_TRUE(rivtest::ReadFileBytes(Run(f.path)) == f.bytes) << f.path;
    for (const art::GeneratedFile& f : again.test) EXPECT_TRUE(rivtest::ReadFileBytes(Test(f.path)) == f.bytes) << f.path;
}

TEST(GeneratorFiles, WrittenWholeOrNotAtAll) {
    rivtest::TempDir dir;
    std::string error;
    // The list covers a file two folders deep, which have to be created on the way, and a file of
    // zero bytes, which is valid. The check on the ".part" name shows that no half-written data is
    // left beside the finished file.
    const std::vector<art::GeneratedFile> files = {{"a/b/c.bin", {1, 2, 3}}, {"d.bin", {}}};
    ASSERT_TRUE(art::WriteGeneratedFiles(dir.path(), files, &error)) << error;
    EXPECT_EQ(rivtest::ReadFileBytes(dir.file("a/b/c.bin")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(rivtest::ReadFileBytes(dir.file("d.bin")).empty());
    EXPECT_TRUE(rivtest::ReadFileBytes(dir.file("a/b/c.bin.part")).empty());
    // A folder that cannot be made (a file is in the way) is an error, not a crash.
    EXPECT_FALSE(art::WriteGeneratedFiles(dir.path(), {{"d.bin/e.bin", {4}}}, &error));
    EXPECT_NE(error.find("d.bin"), std::string::npos) << error;
}

// The failure comes back as false with a message, and out.run stays empty, so a caller cannot
// mistake a partial set of files for a complete one.
TEST(GeneratorErrors, MissingFontFolderIsReported) {
    art::GeneratedAssets out;
    std::string error;
    EXPECT_FALSE(art::GenerateAssets("/nonexistent/font/folder", &out, &error));
    EXPECT_NE(error.find("font"), std::string::npos) << error;
    EXPECT_TRUE(out.run.empty());
}
