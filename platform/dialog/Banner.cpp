/*
 * Paints a vertical gradient with a pattern of bars and a title on top, and acts as a link button
 * when m_link is not empty. Without a link, events go to Fl_Box unchanged.
 */
#include "platform/dialog/Banner.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "platform/dialog/OpenLink.h"

namespace plat {

Banner::Banner(int x, int y, int w, int h, const char* title, std::string link)
    : Fl_Box(x, y, w, h), m_title(title), m_link(std::move(link)) {}

void Banner::draw() {
    // At least 1, so a band one pixel high doesn't divide by zero. Otherwise shade runs from 24 in
    // the top row to 72 in the bottom row.
    const int last = h() > 1 ? h() - 1 : 1;
    for (int i = 0; i < h(); ++i) {
        const int shade = 24 + 48 * i / last;
        fl_color(fl_rgb_color(uchar(shade / 2), uchar(shade), uchar(shade + 48)));
        fl_xyline(x(), y() + i, x() + w() - 1);
    }
    // A row of little bars, like a level meter.
    for (int k = 0, bx = x() + w() - 12; bx > x() + w() / 2; ++k, bx -= 7) {
        const int bar = 4 + (k * 7 + k * k) % (h() / 2);
        fl_color(fl_rgb_color(90, uchar(150 + (k * 13) % 100), 255));
        fl_rectf(bx, y() + h() - 6 - bar, 4, bar);
    }
    fl_color(FL_WHITE);
    fl_font(FL_HELVETICA_BOLD, 20);
    fl_draw(m_title, x() + 12, y(), w() - 24, h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

int Banner::handle(int event) {
    if (m_link.empty()) return Fl_Box::handle(event);
    switch (event) {
    // FLTK sends the release to the widget that accepted the press, so this has to return 1.
    case FL_PUSH: return 1;
    case FL_RELEASE:
        if (Fl::event_inside(this)) OpenLinkOrSay(m_link);
        return 1;
    case FL_ENTER: window()->cursor(FL_CURSOR_HAND); return 1;
    case FL_LEAVE: window()->cursor(FL_CURSOR_DEFAULT); return 1;
    default: return Fl_Box::handle(event);
    }
}

}  // namespace plat
