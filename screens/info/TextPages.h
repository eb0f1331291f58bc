#pragma once
// Line breaking of the help pages and the song comments. A line ends at a CR
// or when it has reached the column limit, in which case the next line starts
// with the character that did not fit. Only a line that ends so is shown: the
// text after the last CR or cut is not. On help pages a CR LF pair is one
// break; in the comments the next line starts right after the CR. Counting
// and drawing walk the text the same way, so the scroll limits are those of
// the lines drawn.
#include <cstddef>
#include <vector>

// How a help line is drawn: ">" heading in the Bigger font, "<" highlight in
// the Std font, both in font2 and without the mark; plain text in font3.
enum class LineStyle { Plain, Heading, Highlight };

struct TextLine {
    const char* start;  // inside the text, not terminated
    size_t length;
    LineStyle style;
    int y;              // screen row
};

struct TextPageGeometry {
    size_t columns;   // characters a line holds
    int firstY;       // row of the first line shown
    int lineStep;     // rows between lines
    int bottomY;      // lines start above this row
    int shownLines;   // lines the scroll bar pages over
    bool styled;      // ">" and "<" marks select the style
    bool crLfBreaks;  // an LF right after a CR belongs to the break
};

// The help page: 74 columns from (170, 5), 14 rows a line, 15 lines paged.
constexpr TextPageGeometry kHelpPage = {74, 5, 14, 240, 15, true, true};
// The song comments: 51 columns from (355, 21), 13 lines paged.
constexpr TextPageGeometry kCommentPage = {51, 21, 14, 240, 13, false, false};

// Lines of the whole text (a last line without a CR does not count).
int CountTextLines(const char* text, const TextPageGeometry& page);

// The lines shown from line firstLine on; the marks of styled lines are
// left out of start and length.
std::vector<TextLine> LayOutTextPage(const char* text, const TextPageGeometry& page, int firstLine);

// The scroll position range: 0 .. ScrollLimit.
int ScrollLimit(int lineCount, const TextPageGeometry& page);
// The scroll bar's pick: the limit times the fraction, toward zero.
int ScrollFromFraction(int lineCount, const TextPageGeometry& page, float fraction);
