#pragma once
// Button, Static, Edit, CheckBox, Slider, Oscil and Section.
#include <memory>

#include "toolkit/controls/GUIControl.h"

namespace tk {

class GUIStatic : public GUIControl {
public:
    bool RedrawsScreen() const override { return true; }
};

class GUISection : public GUIControl {
public:
    bool RedrawsScreen() const override { return true; }
};

}  // namespace tk
