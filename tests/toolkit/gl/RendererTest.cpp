/*
 * Checks GLRenderer alone, pixel by pixel, without controls or screens. Each drawing test opens a
 * frame, draws, calls ReadBack and only then EndFrame, so the back buffer still holds the frame
 * when it is read. Coordinates given to At count from the top left, as the renderer's do, while
 * values asked from GL directly count from the bottom.
 */
#include <GL/gl.h>

#include "toolkit/gl/GlRig.h"

namespace tk::gltest {
namespace {

using RendererTest = GlRig;

TEST_F(RendererTest, TheRendererOwnsItsFontAndTextures) {
    EXPECT_TRUE(renderer->Font().IsLoaded());
    EXPECT_NE(renderer->Texture(TextureSlot::Default), nullptr);
    EXPECT_NE(renderer->Texture(TextureSlot::Default3), nullptr);
    EXPECT_NE(renderer->Texture(TextureSlot::Background), nullptr);
}

TEST_F(RendererTest, AnOpaquePanelFillsItsRectangleOnly) {
    ASSERT_TRUE(renderer->BeginFrame(width, height));
    // White is set through GL itself, because the renderer's own Clear gives black and would hide
    // a black panel.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->DrawPanel(Rect{10, 20, 30, 40}, 0xFF000000, 0, 0.0f, nullptr);
    // An opaque panel must leave blending switched off.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    auto px = ReadBack("renderer_panel");
    renderer->EndFrame();
    // The panel covers x 10 to 39 and y 20 to 59. The samples lie one pixel inside two opposite
    // corners and just outside them.
    EXPECT_EQ(At(px, 11, 21), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(px, 38, 58), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(px, 9, 21), (Pixel{255, 255, 255}));
    EXPECT_EQ(At(px, 41, 61), (Pixel{255, 255, 255}));
}

TEST_F(RendererTest, TheBevelSitsOnTheEdgeOrOnePixelInsideABorder) {
    ASSERT_TRUE(renderer->BeginFrame(width, height));
    renderer->Clear();
    renderer->DrawPanel(Rect{10, 10, 40, 20}, 0xFF000000, 0, 1.0f, nullptr);
    // With a border, the border takes the outermost row, 60, and the light edge moves in to 61.
    // Without one, the light edge is row 10 itself.
    renderer->DrawPanel(Rect{10, 60, 40, 20}, 0xFF000000, 0xFFFF0000, 1.0f, nullptr);
    auto px = ReadBack("renderer_bevel");
    renderer->EndFrame();
    // Raised: light along the top, dark along the bottom.
    EXPECT_EQ(At(px, 30, 10), (Pixel{255, 255, 255}));
    EXPECT_EQ(At(px, 30, 11), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(px, 30, 60), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(px, 30, 61), (Pixel{255, 255, 255}));
}

TEST_F(RendererTest, TheClipRectSetsTheViewportAndMovesTheOrigin) {
    ASSERT_TRUE(renderer->BeginFrame(width, height));
    renderer->Clear();
    renderer->SetClipRect(width, height, Rect{10, 20, 50, 30});
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 10);
    // GL counts y from the bottom, so the clip's lower edge becomes 120 - 20 - 30 = 70. The
    // viewport is also one pixel larger than the clip each way, 51 by 31.
    EXPECT_EQ(vp[1], height - 20 - 30);
    EXPECT_EQ(vp[2], 51);
    EXPECT_EQ(vp[3], 31);
    // Far larger than the clip, so the red can end only where the clip ends it.
    renderer->DrawPanel(Rect{-100, -100, 400, 400}, 0xFFFF0000, 0, 0.0f, nullptr);
    auto px = ReadBack("renderer_clip");
    renderer->EndFrame();
    EXPECT_EQ(At(px, 12, 22), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(px, 8, 22), (Pixel{0, 0, 0}));
    // Row 52 lies below the clip even with its extra row, which is 50.
    EXPECT_EQ(At(px, 12, 52), (Pixel{0, 0, 0}));
}

TEST_F(RendererTest, TextInkLandsWhereTheFontSays) {
    ASSERT_TRUE(renderer->BeginFrame(width, height));
    renderer->Clear();
    renderer->DrawText(Point{10, 10}, "HHHH", 0xFF00FF00, false);
    auto px = ReadBack("renderer_text");
    renderer->EndFrame();
    const int right = 10 + int(renderer->Font().TextWidth("HHHH"));
    int green = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Only pixels of at least half brightness count as ink, so faint edges of letters are
            // ignored. The allowed box is the measured text size with a margin of about a pixel.
            if (At(px, x, y).g < 128) continue;
            if (x >= 9 && x <= right && y >= 9 && y <= 10 + int(renderer->Font().LineHeight()) + 1) ++green;
            else ++outside;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, APanelOverTheWholeWindowUnderAnOpaqueOneGivesThePixelsOfBoth) {
    // The wash under a screen's opaque panel is drawn only where that leaves
    // the window uncovered; the pixels must be those of drawing both whole.
    // The reference puts a line of no colour between the two, which draws
    // nothing and makes the wash be drawn whole first.
    struct Case {
        const char* name;
        Rect clip, panel;
        uint32_t border;
    };
    // The cases leave different parts of the window uncovered: none or a single row, bands above
    // and below, bands at the sides, and a frame all round.
    const Case cases[] = {
        {"a screen over the window (its clip leaves a row)", Rect{0, 0, 160, 120}, Rect{0, 0, 160, 120}, 0xFFFFFFFF},
        {"the same without a border", Rect{0, 0, 160, 120}, Rect{0, 0, 160, 120}, 0},
        {"a panel over everything", Rect{0, 0, 160, 120}, Rect{-5, -5, 170, 130}, 0},
        {"a band across the middle", Rect{0, 30, 160, 50}, Rect{0, 0, 160, 50}, 0},
        {"a band down the middle", Rect{40, 0, 50, 120}, Rect{0, -2, 50, 124}, 0},
        {"a box in the middle", Rect{20, 20, 100, 60}, Rect{0, 0, 100, 60}, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<Pixel> got, want;
        for (const bool reference : {false, true}) {
            ASSERT_TRUE(renderer->BeginFrame(width, height));
            renderer->Clear();
            // A coloured ground makes the wash visible: a strip where it is missing or laid on
            // twice would come out in a different shade.
            renderer->DrawPanel(Rect{0, 0, width, height}, 0xFF4080C0, 0, 0.0f, nullptr);  // under the wash
            renderer->DrawBackground(width, height);
            if (reference) renderer->DrawLine(0, 0, 10, 10, 0x00FFFFFF);
            renderer->SetClipRect(width, height, c.clip);
            renderer->DrawPanel(c.panel, 0xFF808080, c.border, c.border ? 1.0f : 0.0f,
                                renderer->Texture(TextureSlot::Default));
            renderer->SetClipRect(width, height, Rect{0, 0, width, height});
            // ReadBack reads from GL directly, so whatever the renderer still holds back has to be
            // drawn first. This fully transparent line forces that without changing a pixel.
            renderer->DrawLine(3, 3, 3, 3, 0x00000000);  // everything drawn before the read
            (reference ? want : got) = ReadBack("renderer_held");
            renderer->EndFrame();
        }
        size_t differ = 0;
        // Counts all differing pixels, so a mismatch gives one message per case with its extent.
        for (size_t i = 0; i < got.size(); ++i) differ += !(got[i] == want[i]);
        EXPECT_EQ(differ, 0u) << c.name;
    }
}

}  // namespace
}  // namespace tk::gltest
