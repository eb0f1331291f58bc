#pragma once
// The dialog programs' banner: a shaded band with a title. With a link, a
// click on it opens the link.
#include <FL/Fl_Box.H>

#include <string>

namespace plat {

class Banner : public Fl_Box {
public:
    Banner(int x, int y, int w, int h, const char* title, std::string link = std::string());

    void draw() override;
    int handle(int event) override;

private:
    const char* m_title;
    std::string m_link;
};

}  // namespace plat
