#pragma once
// Texts shortened to fit a place on screen.
#include <cstddef>
#include <string>

// text when it has at most max characters (at least 5); otherwise its start and its end
// (which holds a file name's extension, a path's file name) around "...",
// the end twice as long as the start: max characters in all.
inline std::string ShortenInMiddle(const std::string& text, size_t max) {
    if (max < 5) max = 5;
    if (text.size() <= max) return text;
    const size_t keep = max - 3, head = keep / 3, tail = keep - head;
    return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}
