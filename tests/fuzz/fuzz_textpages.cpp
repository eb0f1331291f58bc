// Help texts and the song comment layout. The input holds up to four texts
// separated by 0x1E bytes: the three help pages, read from a data archive as
// the help screen reads them, and the song's comments. Each is counted and laid
// out at scroll positions over its whole range; the lines must lie in the text,
// fit the page and be the same lines whichever line the page starts at.
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"
#include "screens/info/HelpScreens.h"
#include "screens/info/TextPages.h"

namespace {

constexpr uint8_t kSeparator = 0x1E;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckPage(const char* text, const TextPageGeometry& page) {
    const size_t length = std::strlen(text);
    const int count = CountTextLines(text, page);
    // Every line of the text, on a page without a bottom.
    TextPageGeometry endless = page;
    endless.bottomY = INT_MAX;
    endless.lineStep = 0;
    const std::vector<TextLine> all = LayOutTextPage(text, endless, 0);
    const int limit = ScrollLimit(count, page);
    Check(limit >= 0 && limit <= count);
    std::vector<int> firsts = {0, 1, limit / 2, limit - 1, limit, limit + 1, count, count + 1};
    for (float f : {-1.0f, 0.0f, 0.25f, 0.999f, 1.0f, 2.0f, NAN}) {
        const int first = ScrollFromFraction(count, page, f);
        Check(first >= 0 && first <= limit);
        firsts.push_back(first);
    }
    for (int first : firsts) {
        if (first < 0) continue;
        const std::vector<TextLine> lines = LayOutTextPage(text, page, first);
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& l = lines[i];
            Check(l.start >= text && l.start + l.length <= text + length && l.length <= page.columns);
            Check(l.y == page.firstY + int(i) * page.lineStep && l.y < page.bottomY);
            const size_t k = size_t(first) + i;
            Check(k < all.size() && all[k].start == l.start && all[k].length == l.length && all[k].style == l.style);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == kSeparator && parts.size() < kHelpPages + 1) parts.emplace_back();
        else parts.back() += char(data[i]);
    }
    parts.resize(kHelpPages + 1);

    PackWriter writer;
    for (size_t i = 0; i < kHelpPages; ++i)
        writer.Add(kHelpEntries[i], std::vector<uint8_t>(parts[i].begin(), parts[i].end()));
    const std::string packPath = FuzzTempDir() + "/help.dat";
    Check(writer.Save(packPath));
    PackFile pack(packPath.c_str());
    HelpTexts help;
    Check(help.Load(&pack));
    for (size_t i = 0; i < kHelpPages; ++i) {
        const char* text = help.Text(HelpPage(i));
        Check(text && std::strlen(text) <= parts[i].size());
        CheckPage(text, kHelpPage);
    }
    // The comments as the song keeps them: text up to the first NUL.
    CheckPage(parts[kHelpPages].c_str(), kCommentPage);
    return 0;
}
