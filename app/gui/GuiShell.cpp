/*
 * Holds the link through which the GUI core finds its devices; while none is installed, a
 * null-giving object answers, so callers check the returned pointers.
 */
#include "app/gui/GuiLinks.h"

namespace {

// What the GUI core sees before start-up installs the program's link.
class NoShell : public GuiShell {
public:
    GScreenManager* Manager() override { return nullptr; }
    GVideo* Video() override { return nullptr; }
    GInput* Input() override { return nullptr; }
    GConfig* Config() override { return nullptr; }
    PackFile* DataPack() override { return nullptr; }
    plat::Window* MainWindow() override { return nullptr; }
    void* Instance() override { return nullptr; }
    void RequestRestart() override {}
};

NoShell g_noShell;
GuiShell* g_shell = nullptr;

}  // namespace

// Only the pointer is kept, so the object must outlive its installation here.
void SetGuiShell(GuiShell* shell) { g_shell = shell; }

GuiShell& Shell() { return g_shell ? *g_shell : g_noShell; }
