// What the window shows after every present is the frame just drawn, whether
// the present showed it or found it unchanged: each screen, idle and while
// a song plays with scopes and meters moving.
#include <SDL.h>

#include <string>
#include <vector>

#include "ScreensRig.h"

namespace rivtest {
namespace {

// FNV-1a over the rows of a picture.
uint64_t Hash(const uint8_t* pixels, int pitch, int rowBytes, int rows) {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rowBytes; ++x) h = (h ^ pixels[size_t(y) * size_t(pitch) + size_t(x)]) * 1099511628211ull;
    return h;
}

class PresentedFrames : public ScreensRig {
protected:
    uint64_t BackHash() {
        const plat::Surface* back = video->BackBuffer();
        return Hash(back->Pixels(), back->Pitch(), back->Width() * back->BytesPerPixel(), back->Height());
    }
    // The window's picture in the back buffer's format.
    uint64_t ShownHash() {
        const plat::Surface* back = video->BackBuffer();
        SDL_Surface* shown = SDL_GetWindowSurface(video->Display().WindowObject()->Sdl());
        if (!shown || shown->w < back->Width() || shown->h < back->Height()) return 0;
        std::vector<uint8_t> px(size_t(back->Pitch()) * back->Height());
        SDL_ConvertPixels(back->Width(), back->Height(), shown->format->format, shown->pixels, shown->pitch,
                          SDL_PIXELFORMAT_RGB888, px.data(), back->Pitch());
        return Hash(px.data(), back->Pitch(), back->Width() * back->BytesPerPixel(), back->Height());
    }
    // One frame and its present; the window must show what was drawn.
    void PresentedFrame(const std::string& what) {
        Frame();
        video->Present();
        ASSERT_EQ(ShownHash(), BackHash()) << what;
    }
    // A song of looped saw notes on eight tracks, so scopes and meters move.
    void MakeSong() {
        MakeSawInstrument(0);
        Pattern* p = MakePattern(0, 64);
        for (int t = 0; t < 8; ++t)
            for (int r = t % 4; r < 64; r += 4) {
                PatternCell& c = *p->GetCell(t, r);
                c.note = uint8_t(36 + t * 5 + r % 12);
                c.instrument = 1;
            }
        main->ProcessPending();
    }
};

TEST_F(PresentedFrames, TheWindowShowsEveryFrameOfEveryScreenIdleAndPlaying) {
    Start();
    MakeSong();
    const uint64_t startShown = video->Display().ShownCount();
    for (int s = 0; s < kScreenCount; ++s) {
        const ScreenId id = ScreenId(s);
        if (id == ScreenId::Dialog) continue;  // shown over the others by the question box
        manager->ShowScreen(id);
        const std::string name = "screen " + std::to_string(s);
        for (int i = 0; i < 4; ++i) PresentedFrame(name + " idle, frame " + std::to_string(i));
        const uint64_t idleShown = video->Display().ShownCount();
        for (int i = 0; i < 3; ++i) PresentedFrame(name + " idle again, frame " + std::to_string(i));
        if (id == ScreenId::Pattern) EXPECT_EQ(video->Display().ShownCount(), idleShown) << "nothing moved, nothing shown";
        main->PlaySong();
        for (int i = 0; i < 6; ++i) {
            EngineTick();
            Render(2048);
            g_rigNow += 40;
            PresentedFrame(name + " playing, frame " + std::to_string(i));
        }
        if (id == ScreenId::Pattern) EXPECT_GT(video->Display().ShownCount(), idleShown) << "playing moves it";
        main->StopOrToggleEdit();
        EngineTick();
        PresentedFrame(name + " stopped");
    }
    EXPECT_GT(video->Display().ShownCount(), startShown);
}

TEST_F(PresentedFrames, OneChangedPixelIsShown) {
    Start();
    Frames(3);
    video->Present();
    const uint64_t shown = video->Display().ShownCount();
    video->Present();
    EXPECT_EQ(video->Display().ShownCount(), shown);
    plat::Surface* back = video->BackBuffer();
    back->SetPixel(799, 599, back->GetPixel(799, 599) ^ 1u);
    video->Present();
    EXPECT_EQ(video->Display().ShownCount(), shown + 1);
    EXPECT_EQ(ShownHash(), BackHash());
}

}  // namespace
}  // namespace rivtest
