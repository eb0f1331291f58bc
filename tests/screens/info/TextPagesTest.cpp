/*
 * Checks how a raw text is broken into the lines of a text page and how far such a page can
 * scroll. The tests hand LayOutTextPage a C string, a page geometry and a first line, then read
 * back each line's text, style and row. CountTextLines has to agree with that layout, because
 * ScrollLimit and ScrollFromFraction work from a line count. Help and comment pages share the code
 * but differ in line width, marks, the treatment of LF and the lines per scroll page.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/info/TextPages.h"

namespace {
// Copies by length, since a line's end is given by its count and not by a terminator.
std::string Text(const TextLine& l) { return std::string(l.start, l.length); }

TEST(TextPages, ALongHelpLineBreaksAfter74Characters) {
    const std::string line(100, 'a');
    // The letters change exactly where the cut is due, so a cut one character early or late would
    // put an 'a' in the second line or a 'b' in the first.
    const std::string text = line.substr(0, 74) + std::string(26, 'b') + "\r\n";
    const auto lines = LayOutTextPage(text.c_str(), kHelpPage, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Text(lines[0]), std::string(74, 'a'));
    EXPECT_EQ(Text(lines[1]), std::string(26, 'b'));
    EXPECT_EQ(lines[0].y, 5);
    // Rows are 14 pixels apart: 5 + 14 = 19.
    EXPECT_EQ(lines[1].y, 19);
    EXPECT_EQ(CountTextLines(text.c_str(), kHelpPage), 2);
}

TEST(TextPages, CommentsBreakAfter51Characters) {
    // 60 characters split into 51 + 9, and a lone CR is enough to end the line.
    const std::string text = std::string(60, 'c') + "\r";
    const auto lines = LayOutTextPage(text.c_str(), kCommentPage, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].length, 51u);
    EXPECT_EQ(lines[1].length, 9u);
    EXPECT_EQ(lines[0].y, 21);
}

struct MarkCase {
    const char* name;
    const char* text;
    const char* shown;
    LineStyle style;
};

class HelpMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(HelpMarks, TheMarkSelectsTheStyleAndIsNotShown) {
    const auto lines = LayOutTextPage(GetParam().text, kHelpPage, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]), GetParam().shown);
    EXPECT_EQ(lines[0].style, GetParam().style);
}

// A mark counts only as the first character of a help line: MarkInside keeps its '>' and stays
// plain.
INSTANTIATE_TEST_SUITE_P(Lines, HelpMarks,
                         testing::Values(MarkCase{"Heading", ">Volume column\r", "Volume column", LineStyle::Heading},
                                         MarkCase{"Highlight", "<Axx: slide\r", "Axx: slide", LineStyle::Highlight},
                                         MarkCase{"Plain", "plain text\r", "plain text", LineStyle::Plain},
                                         MarkCase{"MarkInside", "a > b\r", "a > b", LineStyle::Plain}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same leading '>' that makes a heading on a help page is ordinary text on a comment page.
TEST(TextPages, CommentsKeepTheirMarks) {
    const auto lines = LayOutTextPage(">not a heading\r", kCommentPage, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]), ">not a heading");
    EXPECT_EQ(lines[0].style, LineStyle::Plain);
}

struct BreakCase {
    const char* name;
    const TextPageGeometry* page;
    const char* text;
    std::vector<std::string> lines;
};

class LineBreaks : public testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, LinesAsDrawnAndCounted) {
    const BreakCase& c = GetParam();
    const auto lines = LayOutTextPage(c.text, *c.page, 0);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Text(lines[i]), c.lines[i]);
    // The count covers the whole text while the layout stops at the page's bottom, so the two can
    // be compared only because these texts have three lines at most.
    EXPECT_EQ(CountTextLines(c.text, *c.page), int(c.lines.size()));
}

// Only a CR or a full line brings a line out; a rest without a CR is dropped, such as "XYZ" after
// 74 characters or "xyz" after 51. Help pages swallow the LF of a CR LF pair, comment pages keep
// it as the first character of the next line.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreaks,
    testing::Values(
        BreakCase{"HelpCrLf", &kHelpPage, "one\r\ntwo\r\n", {"one", "two"}},
        BreakCase{"HelpCrAlone", &kHelpPage, "one\rtwo\r", {"one", "two"}},
        BreakCase{"HelpLastLineWithoutCrIsNotShown", &kHelpPage, "one\r\nlast", {"one"}},
        BreakCase{"HelpRestOfACutLineWithoutCrIsNotShown", &kHelpPage,
                  "0123456789012345678901234567890123456789012345678901234567890123456789abcdXYZ",
                  {"0123456789012345678901234567890123456789012345678901234567890123456789abcd"}},
        BreakCase{"HelpEmptyLines", &kHelpPage, "\r\n\r\nx\r\n", {"", "", "x"}},
        BreakCase{"HelpEmpty", &kHelpPage, "", {}},
        BreakCase{"CommentCrAlone", &kCommentPage, "one\rtwo\r", {"one", "two"}},
        BreakCase{"CommentLfAfterCrBeginsTheNextLine", &kCommentPage, "one\r\ntwo\r", {"one", "\ntwo"}},
        BreakCase{"CommentLastLineWithoutCrIsNotShown", &kCommentPage, "one\rtwo", {"one"}},
        BreakCase{"CommentCutWithoutCr", &kCommentPage, "012345678901234567890123456789012345678901234567890xyz",
                  {"012345678901234567890123456789012345678901234567890"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each line carries its own index from 0, so a line's text tells where the page began.
std::string NumberedLines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(TextPages, APageShowsFromTheScrollLineWhileRowsAreLeft) {
    const std::string text = NumberedLines(40);
    const auto lines = LayOutTextPage(text.c_str(), kHelpPage, 10);
    ASSERT_EQ(lines.size(), 17u);  // rows 5, 19, .. 229 lie above 240
    EXPECT_EQ(Text(lines.front()), "line 10");
    EXPECT_EQ(lines.front().y, 5);
    EXPECT_EQ(lines.back().y, 229);
}

// The limit is the line count less 15, never below 0: 115 - 15 = 100. The pick is that limit times
// the fraction, cut to a whole line (0.505 gives 50) and held to 0..limit when the fraction lies
// outside 0..1.
struct ScrollCase {
    const char* name;
    int lines;
    float fraction;
    int limit;
    int pick;
};

class ScrollLimits : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollLimits, HelpScrollStaysWithinTheLinesLeft) {
    const ScrollCase& c = GetParam();
    EXPECT_EQ(ScrollLimit(c.lines, kHelpPage), c.limit);
    EXPECT_EQ(ScrollFromFraction(c.lines, kHelpPage, c.fraction), c.pick);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollLimits,
                         testing::Values(ScrollCase{"Short", 10, 1.0f, 0, 0}, ScrollCase{"Exact", 15, 0.5f, 0, 0},
                                         ScrollCase{"Long", 115, 1.0f, 100, 100},
                                         ScrollCase{"Half", 115, 0.505f, 100, 50},
                                         ScrollCase{"Above", 115, 2.0f, 100, 100},
                                         ScrollCase{"Below", 115, -1.0f, 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextPages, CommentScrollPagesThirteenLines) {
    // 20 lines less a page of 13 leave 7.
    EXPECT_EQ(ScrollLimit(20, kCommentPage), 7);
    EXPECT_EQ(ScrollLimit(0, kCommentPage), 0);
}

TEST(TextPages, NoTextHasNoLines) {
    // A null text counts as an empty one, so callers may pass the text of a page that has none.
    EXPECT_EQ(CountTextLines(nullptr, kHelpPage), 0);
    EXPECT_TRUE(LayOutTextPage(nullptr, kHelpPage, 0).empty());
}
}  // namespace
