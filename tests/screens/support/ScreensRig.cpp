/*
 * Puts a working editor around the GUI rig's window so that tests can draw frames, click, run the
 * engine and look at the outcome. SetUp creates the player, the links, the editor and the key
 * dispatcher in that order, because the later ones are built from or connected to the earlier
 * ones. Text drawn during a frame passes through RecordText into m_recording; Frame copies it to
 * texts, which TextsAt and TextsOf filter. The globals m_pSndPlayer, m_pMain and g_recording point
 * into the current fixture, so TearDown clears them before the objects go, and two rigs can't be
 * set up at once.
 */
#include "ScreensRig.h"

#include <cstdlib>

#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/shell/AppGlobals.h"
#include "engine/core/TgaWriter.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "screens/ScreenContext.h"
#include "support/TestSupport.h"

namespace rivtest {

namespace {

std::vector<DrawnText>* g_recording = nullptr;

void RecordText(const GFont& font, int x, int y, const char* text, size_t count, uint32_t colour) {
    if (!g_recording) return;
    // The recorder receives a font by reference, so its id is found by comparing addresses with
    // GetFont. Text in a font outside that table is dropped. The text is copied by count, with no
    // need for a terminating null.
    for (int f = 0; f < kFontCount; ++f) {
        if (&GetFont(FontId(f)) != &font) continue;
        g_recording->push_back({FontId(f), x, y, std::string(text, count), colour});
        return;
    }
}

// Reads the globals when called. SetUp installs this function before m_pSndPlayer and m_pMain are
// set, so a context built at that point would carry stale pointers.
ScreenContext RigContext() { return {m_pMain, m_pSndPlayer, m_pVideo, m_pConfig, m_pScreenManager, m_pDataPack}; }

}  // namespace

void ScreensRig::SetUp() {
    InstallEditorScreens(RigContext);
    GuiRig::SetUp();
    sndPlayer = std::make_unique<SndPlayer>();
    m_pSndPlayer = sndPlayer.get();
    sndPlayer->SetFrame(&sndPlayer->GetEngine());
    links = std::make_unique<AppLinks>();
    sndPlayer->GetEngine().SetPlayer(links->EnginePlayerLink());
    int32_t rate = 44100;
    // On a nonzero result SetUp ends here with main and dispatcher still null. gtest then skips
    // the test body but still calls TearDown, whose resets accept null.
    ASSERT_EQ(sndPlayer->StartDevice(nullptr, OutputMode::NoSound, 0, nullptr, &rate, nullptr, 0), 0);
    // Keeps the timer from ticking beside a test's own Render and EngineTick calls.
    sndPlayer->SetAudioRunning(false);
    main = std::make_unique<GMain>();
    m_pMain = main.get();
    main->SetLinks(links->EditorPlayerLink(), links->EditorHostLink(), config.get());
    manager->SetEditor(links->GuiEditorLink());
    manager->SetPlayer(links->GuiPlayerLink());
    dispatcher = std::make_unique<EditorKeyDispatcher>(*main, *config, *input);
    links->SetKeyDispatcher(dispatcher.get());
    manager->SetKeyDispatcher(links->KeyDispatcherLink());
    g_recording = &m_recording;
    GFont::SetTextRecorder(RecordText);
}

void ScreensRig::TearDown() {
    // Unhooked before the GUI goes down, so nothing drawn during shutdown reaches a recording.
    GFont::SetTextRecorder(nullptr);
    g_recording = nullptr;
    GuiRig::TearDown();
    dispatcher.reset();
    m_pMain = nullptr;
    main.reset();
    // The engine holds a link taken from links, so the player is closed and destroyed before links
    // is.
    if (sndPlayer) sndPlayer->Close();
    m_pSndPlayer = nullptr;
    sndPlayer.reset();
    links.reset();
    InstallEditorScreens(nullptr);
}

void ScreensRig::Start() {
    manager->bitsPerPixel = 32;
    StartGraphics();
    Frame();
}

void ScreensRig::Frame() {
    m_recording.clear();
    GuiRig::Frame();
    texts = m_recording;
}

void ScreensRig::Click(int x, int y) {
    Mouse(x, y, true, false);
    Frame();
    Mouse(x, y, false, false);
    Frame();
}

void ScreensRig::Render(uint32_t frames) {
    SndEngine& engine = sndPlayer->GetEngine();
    while (frames > 0) {
        // The engine takes at most kRenderMaxFrames per call. A request for twice that plus 10
        // becomes two full blocks and one of 10; zero renders nothing.
        const uint32_t n = frames < kRenderMaxFrames ? frames : kRenderMaxFrames;
        engine.Render(n);
        frames -= n;
    }
}

void ScreensRig::EngineTick() {
    SndEngine& engine = sndPlayer->GetEngine();
    if (!sndPlayer->IsAudioRunning()) {
        engine.Tick();
        return;
    }
    // The timer ticks (an action started the audio): a tick of ours would run
    // beside it, so wait for it to carry out the events and end its tick.
    EXPECT_TRUE(WaitUntil([&] { return !engine.HasPendingEvents() && !engine.IsTickBusy(); }))
        << "the audio timer carried out no tick";
}

void ScreensRig::Shot(const std::string& name) {
    const char* dir = std::getenv("RIV_TEST_SHOT_DIR");
    if (!dir || !*dir) return;
    const plat::Surface* back = video->BackBuffer();
    if (!back) return;
    const int w = back->Width(), h = back->Height();
    std::vector<uint8_t> px;
    px.reserve(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = back->GetPixel(x, y);
            // A 16-bit pixel is split as 5-6-5 and shifted up to 8 bits, so 0xFFFF becomes 248,
            // 252, 248. Both branches push the lowest bits first, which gives the blue, green, red
            // order of TGA.
            if (back->BitsPerPixel() == 16) {
                px.push_back(uint8_t((v & 0x1F) << 3));
                px.push_back(uint8_t(((v >> 5) & 0x3F) << 2));
                px.push_back(uint8_t(((v >> 11) & 0x1F) << 3));
            } else {
                px.push_back(uint8_t(v));
                px.push_back(uint8_t(v >> 8));
                px.push_back(uint8_t(v >> 16));
            }
        }
    }
    EXPECT_TRUE(WriteTga(std::string(dir) + "/" + name + ".tga", w, h, 24, px)) << name;
}

Instrument* ScreensRig::MakeSawInstrument(int slot) {
    std::vector<float> saw(4410);
    // One cycle takes 100 samples and rises from -1.0 at i = 0 to 0.98 at i = 99.
    for (size_t i = 0; i < saw.size(); ++i) saw[i] = float(i % 100) / 50.0f - 1.0f;
    auto* sample = new Sample();
    sample->CopyData(saw.data(), uint32_t(saw.size()), 1);
    sample->SetLoopType(1);
    sample->SetLoopEnd(uint32_t(saw.size() - 1));
    auto* instrument = new Instrument();
    instrument->ResetKeyMap();
    // SetSample hands back a sample for the caller to delete; deleting null does nothing.
    delete instrument->SetSample(0, sample, false);
    CurrentSong().SetInstrument(uint16_t(slot), instrument);
    return instrument;
}

Instrument* ScreensRig::PlaySaw(int every) {
    Instrument* instrument = MakeSawInstrument(0);
    Pattern* p = MakePattern(0, 64);
    // every must be at least 1, or row never reaches 64. With every = 4, track 2 gets note 54 at
    // row 4 (48 + 2 + 4) and note 50 at row 12, where row % 12 wraps to 0. Cell instrument 1 is
    // slot 0.
    for (int row = 0; row < 64; row += every) {
        for (int t = 0; t < 4; ++t) {
            PatternCell& c = *p->GetCell(t, row);
            c.note = uint8_t(48 + t + row % 12);
            c.instrument = 1;
        }
    }
    main->ProcessPending();
    // With the audio running before PlaySong, EngineTick takes its waiting branch and returns once
    // the timer has carried out the play event, so IsPlaying can be checked straight after.
    sndPlayer->SetAudioRunning(true);
    main->PlaySong();
    EngineTick();
    EXPECT_TRUE(sndPlayer->IsPlaying());
    // The first row plays once the driver takes its first block.
    EXPECT_TRUE(WaitUntil([&] { return sndPlayer->IsTrackSounding(0); })) << "the saw sounds";
    return instrument;
}

Pattern* ScreensRig::MakePattern(int n, int rows) {
    auto* p = new Pattern();
    p->SetNumRows(rows);
    CurrentSong().SetPattern(uint16_t(n), p);
    return p;
}

std::vector<DrawnText> ScreensRig::TextsAt(int y) const {
    std::vector<DrawnText> out;
    for (const DrawnText& t : texts)
        if (t.y == y) out.push_back(t);
    return out;
}

std::vector<DrawnText> ScreensRig::TextsOf(FontId font) const {
    std::vector<DrawnText> out;
    for (const DrawnText& t : texts)
        if (t.font == font) out.push_back(t);
    return out;
}

bool ScreensRig::HasRegion(int left, int top, int right, int bottom) const {
    const GWidgets& w = Widgets();
    for (int i = 0; i < w.RegionCount(); ++i) {
        const int* r = w.RegionRect(i);
        if (r[0] == left && r[1] == top && r[2] == right && r[3] == bottom) return true;
    }
    return false;
}

}  // namespace rivtest
