/*
 * Builds a complete GUI environment for tests without a visible program. Once per suite it writes
 * two archives of plain coloured pictures into a temporary directory and opens them. For each test
 * it then creates config, window, video, input and screen manager, and publishes them through the
 * program's global pointers, which the GUI code reads. Tests feed mouse and key states, run
 * frames, and compare back-buffer pixels with the colour computed from a bitmap's id. Time comes
 * from a global counter, so results don't depend on the machine's speed.
 */
#include "GuiRig.h"

#include <SDL.h>

#include "app/config/SkinArchive.h"
#include "layouts/Layout.h"
#include "layouts/SkinBitmapTable.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"
#include "app/video/Font.h"
#include "engine/core/PackWriter.h"
#include "engine/core/TgaWriter.h"

namespace rivtest {

uint32_t g_rigNow = 100000;
uint32_t g_rigClockStep = 0;
TempDir* GuiRig::s_dir = nullptr;
PackFile* GuiRig::s_skin = nullptr;
PackFile* GuiRig::s_data = nullptr;

namespace {

// Returns the time before advancing it: with a step of 400 the calls give 100000, 100400, 100800
// and so on.
uint32_t RigClock() {
    const uint32_t t = g_rigNow;
    g_rigNow += g_rigClockStep;
    return t;
}

// Pixels are stored blue, green, red, three bytes each with no row padding, as the 24-bit encoder
// call expects them.
std::vector<uint8_t> Filled(int w, int h, Bgr c) {
    std::vector<uint8_t> px;
    px.reserve(size_t(w) * h * 3);
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.b, c.g, c.r});
    return px;
}

}  // namespace

// Blue carries the low seven bits plus one, green the bits above them, and red repeats the lowest
// bit so that neighbouring ids differ clearly. Id 25 gives b 26, g 0x40, r 0xC0; id 26 gives b 27,
// g 0x40, r 0x80.
Bgr SkinColourOf(uint32_t id) {
    // Never black (the key colour), distinct for every id below 512.
    return Bgr{uint8_t(1 + (id & 0x7F)), uint8_t(0x40 + ((id >> 7) << 4)), uint8_t(0x80 | (id & 1) << 6)};
}

Bgr DataColourOf(const std::string& name) {
    if (name == "data\\loading.tga") return {200, 10, 10};
    if (name == "data\\rect.tga") return {10, 200, 10};
    if (name == "data\\mouse.tga") return {10, 10, 200};
    return {90, 90, 90};
}

// Later rules override earlier ones: 16 by 16 is the fallback, a layout replaces it, and the fixed
// ids at the end win over both.
void SkinSizeOf(uint32_t id, int* w, int* h) {
    *w = 16;
    *h = 16;
    if (const ScreenLayout* l = FindScreenLayout(id)) {  // backgrounds: the size their layout gives
        *w = l->width;
        *h = l->height;
    }
    if (id == 11 || id == 12) *w = 800, *h = 275;  // the instrument editor holds the piano keys
    if (id == 120) *h = 6;                         // the record marker's strip
    if (id == 25 || id == 26) *w = 240, *h = 90;   // the question box
    if (id == 77 || id == 78) *w = 6, *h = 10;     // piano keys
}

void GuiRig::SetUpTestSuite() {
    s_dir = new TempDir();
    PackWriter skin;
    std::vector<std::string> added;
    for (uint32_t id = 0; id < kSkinBitmapIds; ++id) {
        const SkinBitmapEntry e = GetSkinBitmapEntry(id);
        // Ids without a name have no picture, and those marked fromDataPack don't belong in the
        // skin archive.
        if (e.name.empty() || e.fromDataPack) continue;
        if (e.decimateStep > 0 && id != 83) continue;  // one chanmut picture serves all steps
        int w = 0, h = 0;
        SkinSizeOf(id, &w, &h);
        if (e.decimateStep > 0) w = 64;
        ASSERT_TRUE(skin.Add(e.name, EncodeTga(w, h, 24, Filled(w, h, SkinColourOf(id))))) << e.name;
    }
    const char* colours[] = {"font1", "font2", "font3", "lines", "Selection"};
    for (int i = 0; i < 5; ++i) {
        // Each colour differs by one step, so a mix-up shows: font1 is b 10, g 20, r 30 and
        // Selection is b 14, g 24, r 34.
        const Bgr c{uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)};
        ASSERT_TRUE(skin.Add(std::string("skin\\Colors\\") + colours[i] + ".tga", EncodeTga(1, 1, 24, Filled(1, 1, c))));
    }
    // Fonts: every glyph lights the top-left pixel of its cell.
    for (int f = 0; f < kFontCount; ++f) {
        const FontSpec& font = FontSpecOf(FontId(f));
        const int w = font.cellWidth, h = 256 * GFont::kCellRows;
        std::vector<uint8_t> px(size_t(w) * h * 3, 0);
        for (int g = 0; g < 256; ++g) {
            // Glyphs are stacked vertically in one column, so glyph g starts g * kCellRows rows
            // down.
            uint8_t* p = &px[size_t(g) * GFont::kCellRows * w * 3];
            p[0] = p[1] = p[2] = 255;
        }
        ASSERT_TRUE(skin.Add(font.file, EncodeTga(w, h, 24, px)));
    }
    ASSERT_TRUE(skin.Save(s_dir->file("Default.ovs")));

    PackWriter data;
    for (const char* name : {"data\\loading.tga", "data\\rect.tga", "data\\mouse.tga", "data\\aboutgfx.tga"}) {
        const bool loading = std::string(name) == "data\\loading.tga";
        const int w = loading ? 800 : std::string(name) == "data\\mouse.tga" ? 11 : 8;
        const int h = loading ? 600 : std::string(name) == "data\\mouse.tga" ? 20 : 8;
        ASSERT_TRUE(data.Add(name, EncodeTga(w, h, 24, Filled(w, h, DataColourOf(name)))));
    }
    ASSERT_TRUE(data.Save(s_dir->file("Orvel.dat")));
    s_skin = new PackFile(s_dir->file("Default.ovs").c_str());
    s_data = new PackFile(s_dir->file("Orvel.dat").c_str());
    ASSERT_TRUE(s_skin->IsOpen());
    ASSERT_TRUE(s_data->IsOpen());
}

void GuiRig::TearDownTestSuite() {
    // The archives are closed before the directory that holds their files is deleted.
    delete s_skin;
    delete s_data;
    delete s_dir;
    s_skin = s_data = nullptr;
    s_dir = nullptr;
}

void GuiRig::SetUp() {
    config = std::make_unique<GConfig>();
    config->SetDefaults();
    config->keyTable.SetDefaults();
    config->flags = GConfig::HARDWARE_MOUSE;  // windowed, no software cursor
    config->TICKS_PER_SEC_KEYB = 100;
    config->TICKS_PER_SEC_MOUSE = 100;
    config->TICKS_DELAY_MOUSE = 5;
    config->MIDI_IN = 0;
    for (int& m : config->MOUSE) m = 0;
    m_pConfig = config.get();

    window.reset(CreateWindowObject());
    window->Create(nullptr, 0, DispatchWindowMessage, "gui rig", nullptr, nullptr, false);
    m_pWindow = window.get();
    video = std::make_unique<RigVideo>();
    m_pVideo = video.get();
    input.reset(CreateInputDevice());
    m_pInput = input.get();
    // The archives belong to the suite; tests only borrow them, so TearDown clears these pointers
    // without deleting anything.
    m_pDataPack = s_data;
    m_pDefaultSkinPack = s_skin;
    m_pSkinPack = nullptr;
    m_nSkinVersion = -1;
    m_bRestartRequested = 0;
    SetGuiShell(&ProgramGuiShell());

    // The clock is global, so an earlier test's time and step must be undone here.
    g_rigNow = 100000;
    g_rigClockStep = 0;
    EndTextEdit();
    manager = std::make_unique<GScreenManager>();
    m_pScreenManager = manager.get();
    manager->SetClock(RigClock);
    manager->SetSleep(nullptr);
    manager->SetEditor(&editor);
    manager->SetPlayer(&player);
    manager->SetKeyDispatcher(&keys);
    Widgets().Reset();
    Widgets().Init();
}

void GuiRig::TearDown() {
    EndTextEdit();
    // Graphics are released while the video device still exists; after that the objects go in
    // reverse order of creation.
    if (manager) manager->ReleaseGraphics(false);
    manager.reset();
    m_pScreenManager = nullptr;
    video.reset();
    m_pVideo = nullptr;
    input.reset();
    m_pInput = nullptr;
    window.reset();
    m_pWindow = nullptr;
    m_pConfig = nullptr;
    m_pDataPack = m_pDefaultSkinPack = m_pSkinPack = nullptr;
    SetGuiShell(nullptr);
    Widgets().Reset();
    Widgets().Init();
}

void GuiRig::StartGraphics() {
    g_rigClockStep = 400;  // the 4-second curtain passes in a dozen frames
    manager->InitGraphics();
    // From here time stands still unless a test moves it, and the log is emptied so that tests see
    // only calls they caused themselves.
    g_rigClockStep = 0;
    editor.log.clear();
}

// The mouse is handled before drawing, so it meets the regions registered by the previous frame. A
// newly opened screen needs one Frame before a Click can reach its buttons.
void GuiRig::Frame() {
    manager->Update();
    manager->TickMouse();
    manager->DrawFrame();
}

// Each state gets its own frame; without the first one the press would be overwritten before the
// manager saw it.
void GuiRig::Click(int x, int y) {
    Mouse(x, y, true, false);
    Frame();
    Mouse(x, y, false, false);
    Frame();
}

void GuiRig::Key(int sdlScancode, bool down) {
    // Reads g_rigNow directly, so feeding a key doesn't advance the clock.
    if (plat::Keyboard* kb = input->Keyboard()) kb->Feed(sdlScancode, down, false, g_rigNow);
}

uint32_t GuiRig::Back(int x, int y) { return video->BackBuffer()->GetPixel(x, y); }

uint32_t GuiRig::Packed(Bgr c) { return video->PackColour(c.r, c.g, c.b); }

}  // namespace rivtest
