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
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->DrawPanel(Rect{10, 20, 30, 40}, 0xFF000000, 0, 0.0f, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    auto px = ReadBack("renderer_panel");
    renderer->EndFrame();
    EXPECT_EQ(At(px, 11, 21), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(px, 38, 58), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(px, 9, 21), (Pixel{255, 255, 255}));
    EXPECT_EQ(At(px, 41, 61), (Pixel{255, 255, 255}));
}

TEST_F(RendererTest, TheClipRectSetsTheViewportAndMovesTheOrigin) {
    ASSERT_TRUE(renderer->BeginFrame(width, height));
    renderer->Clear();
    renderer->SetClipRect(width, height, Rect{10, 20, 50, 30});
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 10);
    EXPECT_EQ(vp[1], height - 20 - 30);
    EXPECT_EQ(vp[2], 51);
    EXPECT_EQ(vp[3], 31);
    renderer->DrawPanel(Rect{-100, -100, 400, 400}, 0xFFFF0000, 0, 0.0f, nullptr);
    auto px = ReadBack("renderer_clip");
    renderer->EndFrame();
    EXPECT_EQ(At(px, 12, 22), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(px, 8, 22), (Pixel{0, 0, 0}));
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
            if (At(px, x, y).g < 128) continue;
            if (x >= 9 && x <= right && y >= 9 && y <= 10 + int(renderer->Font().LineHeight()) + 1) ++green;
            else ++outside;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace tk::gltest
