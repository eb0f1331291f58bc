#pragma once
// The setup tool's FLTK windows over SetupModel.
#include <memory>

#include "platform/dialog/DialogRun.h"
#include "tools/setup/SetupModel.h"

namespace setup {

class SetupView {
public:
    explicit SetupView(SetupModel& model);
    ~SetupView();
    SetupView(const SetupView&) = delete;
    SetupView& operator=(const SetupView&) = delete;

    // Shows the main dialog and runs until it closes; the exit code.
    int Run(int argc, char** argv);

private:
    struct Widgets;
    std::unique_ptr<Widgets> m_w;
};

}  // namespace setup
