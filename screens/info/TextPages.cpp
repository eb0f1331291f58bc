/*
 * Breaks text into lines for the scrolling screens. WalkLines finds the breaks and hands each line
 * to a callback; one caller counts them, the other skips to the first shown line and assigns
 * screen rows, and the scroll functions turn the count into positions.
 */
#include "screens/info/TextPages.h"

namespace {
constexpr char kCr = 13;
constexpr char kLf = 10;

// Calls line(start, length) for every line of text that a CR or the column
// limit ends, in order; stops when it returns false.
template <typename LineFn>
void WalkLines(const char* text, const TextPageGeometry& page, LineFn line) {
    if (!text) return;
    const char* start = text;
    const char* p = text;
    size_t column = 0;
    while (*p) {
        // A CR right at the column limit ends the line once, with no empty line after it. With 51
        // columns, 120 characters without a CR give two lines, and the last 18 are not reported.
        if (*p != kCr && column < page.columns) {
            ++column;
            ++p;
            continue;
        }
        if (!line(start, size_t(p - start))) return;
        if (*p == kCr) {
            ++p;
            if (page.crLfBreaks && *p == kLf) ++p;
        }
        start = p;
        column = 0;
    }
}
}  // namespace

int CountTextLines(const char* text, const TextPageGeometry& page) {
    int count = 0;
    WalkLines(text, page, [&](const char*, size_t) {
        ++count;
        return true;
    });
    return count;
}

std::vector<TextLine> LayOutTextPage(const char* text, const TextPageGeometry& page, int firstLine) {
    std::vector<TextLine> lines;
    int index = 0;
    int y = page.firstY;
    WalkLines(text, page, [&](const char* start, size_t length) {
        // Help rows run from 5 to 229 in steps of 14, so up to 17 lines are drawn, though the bar
        // pages over 15.
        if (y >= page.bottomY) return false;
        if (index++ < firstLine) return true;
        TextLine line{start, length, LineStyle::Plain, y};
        if (page.styled && length > 0 && (*start == '>' || *start == '<')) {
            line.style = *start == '>' ? LineStyle::Heading : LineStyle::Highlight;
            ++line.start;
            --line.length;
        }
        lines.push_back(line);
        y += page.lineStep;
        return true;
    });
    return lines;
}

int ScrollLimit(int lineCount, const TextPageGeometry& page) {
    return lineCount > page.shownLines ? lineCount - page.shownLines : 0;
}

int ScrollFromFraction(int lineCount, const TextPageGeometry& page, float fraction) {
    if (!(fraction > 0.0f)) return 0;
    if (fraction > 1.0f) fraction = 1.0f;
    return int(float(ScrollLimit(lineCount, page)) * fraction);
}
