#pragma once
// Bitmap fonts drawn in software into the locked back buffer. Each of the 256
// glyphs is a list of pixel runs whose offsets already include the target's
// pitch, so drawing a character is pointer steps and fills of one colour.
#include <cstddef>
#include <cstdint>

class PackFile;

class GFont {
public:
    static constexpr int kCellRows = 16;
    static constexpr int kMaxRuns = 256;
    static constexpr size_t kImageBytes = 960000;

    struct Run {
        int32_t offset;  // from the previous run's start (first: the cell's top-left), in pitch units
        int32_t length;  // pixels
    };
    struct Glyph {
        int32_t runCount = 0;
        Run runs[kMaxRuns];
        // Cell position of each run, for the clipped path at the frame edges.
        uint8_t column[kMaxRuns];
        uint8_t row[kMaxRuns];
    };

    GFont();
    ~GFont();
    GFont(const GFont&) = delete;
    GFont& operator=(const GFont&) = delete;

    // 0 on success, 1 when the image cannot be read (the glyphs stay as they were).
    int Load(uint32_t bitsPerPixel, int32_t pitchBytes, PackFile* pack, const char* name, uint8_t cellWidth,
             uint8_t advancePixels);
    // Builds the glyphs from a decoded font picture (3 bytes B, G, R per
    // pixel, width pixels per row, cells of 16 rows one under the other).
    void Build(uint32_t bitsPerPixel, int32_t pitchBytes, const uint8_t* bgr, int width, int height,
               uint8_t cellWidth, uint8_t advancePixels);

    void SetColour(uint32_t pixel) { m_colour = pixel; }
    uint32_t Colour() const { return m_colour; }
    // The locked pixels; text is kept inside width x height.
    void SetTarget(uint8_t* pixels, int width = 800, int height = 600);
    void SetDisabled(bool on) { m_disabled = on; }
    bool IsDisabled() const { return m_disabled; }

    void DrawText(int x, int y, const char* text);
    void DrawTextColour(int x, int y, uint32_t colour, const char* text);
    void DrawTextClipped(int x, int y, unsigned maxChars, char* text, uint32_t colour);
    void DrawScrollingText(int x, int y, uint32_t* state, unsigned maxChars, char* text);
    void BlitGlyphs(int x, int y, const uint8_t* glyphs, unsigned count, uint32_t colour);

    const Glyph& GlyphOf(uint8_t g) const { return m_glyphs[g]; }

    // Sees every text a font draws (the characters and colour of the call,
    // not its shadow), while the fonts are enabled; null (the default) for none.
    using TextRecorder = void (*)(const GFont& font, int x, int y, const char* text, size_t count, uint32_t colour);
    static void SetTextRecorder(TextRecorder recorder);
    int AdvancePixels() const { return m_advancePixels; }

private:
    void DrawRun(int x, int y, const uint8_t* text, size_t count, uint32_t colour);
    void DrawChar(int x, int y, uint8_t g, uint32_t colour);
    void Record(int x, int y, const void* text, size_t count, uint32_t colour) const;

    Glyph* m_glyphs;
    uint8_t* m_target = nullptr;
    uint32_t m_colour = 0;
    int32_t m_pitch = 0;
    uint16_t m_advance = 0;
    bool m_disabled = false;
    uint32_t m_bitsPerPixel = 16;
    int m_advancePixels = 0;
    int m_cellWidth = 0;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
};

// The six skin fonts.
enum class FontId { Std, StdBig, Small, Mini, Big, Bigger };
constexpr int kFontCount = 6;
GFont& GetFont(FontId id);

struct FontSpec {
    const char* file;
    uint8_t cellWidth;
    uint8_t advance;
};
const FontSpec& FontSpecOf(FontId id);

// All six fonts at once.
void SetFontsDisabled(bool on);
void SetFontsTarget(uint8_t* pixels);
void SetFontsColour(uint32_t colour);
// Loads the six fonts from the skin pack; the number that could not be read.
int LoadSkinFonts(uint32_t bitsPerPixel, int32_t pitchBytes, PackFile* pack);
