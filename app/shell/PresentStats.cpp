/*
 * Counts frames and prints them to stderr through one Stats object made on first use, so the first
 * call fixes both the time origin and whether lines are printed.
 */
#include "app/shell/PresentStats.h"

#include <cstdio>
#include <cstdlib>

#include "app/video/Video.h"
#include "platform/timer/Timer.h"

namespace {

constexpr uint32_t kStatsPeriodMs = 1000;

struct Stats {
    bool on = std::getenv("RIV_PRESENT_STATS") != nullptr;
    uint32_t start = plat::TimeGetTime();
    uint32_t lastLine = start;
    uint64_t frames = 0;
};

Stats& TheStats() {
    static Stats stats;
    return stats;
}

}  // namespace

void StartPresentStats() { TheStats(); }

void NotePresentStats(GVideo* video) {
    Stats& s = TheStats();
    if (!s.on) return;
    ++s.frames;
    const uint32_t now = plat::TimeGetTime();
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps: from
    // 4294967000 to 704 is 1000, so a line is due.
    if (now - s.lastLine < kStatsPeriodMs) return;
    s.lastLine = now;
    std::fprintf(stderr, "present-stats: ms=%u frames=%llu shown=%llu\n", now - s.start,
                 static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(PicturesShown(video)));
}

uint64_t PicturesShown(GVideo* video) {
    // The cast gives null for a null video as well, which then counts as 0.
    auto* device = dynamic_cast<GVideoDDraw*>(video);
    return device ? device->Display().ShownCount() : 0;
}

void NoteUsableScreen() {
    Stats& s = TheStats();
    if (s.on) std::fprintf(stderr, "present-stats: ms=%u usable\n", plat::TimeGetTime() - s.start);
}
