// The line fader's faces on the OpenGL context: built in device pixels, so at a drawing scale
// of 2 its lines stay one device pixel thin and its lit edge stays on the line grid.

#include <gtest/gtest.h>

#include <vector>

#include "editor/EditorGlobals.h"
#include "editor/OGLFrame.h"
#include "editor/gl/GlFixture.h"
#include "widgets/LineFader.h"

namespace {

using gltest::rgb;
using FadersGl = gltest::GlFixture;

// Rows of column x in [top, bottom) whose colour is exactly colour.
std::vector<int> rowsOf(const CDIB& p, int x, int top, int bottom, std::uint32_t colour) {
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y)
        if (rgb(p.getPixel(x, y)) == colour) rows.push_back(y);
    return rows;
}

struct HookGuard {
    BitmapDrawHook old = bitmapDrawHook.exchange(&drawBitmapWithGL);
    ~HookGuard() { bitmapDrawHook.store(old); }
};

TEST_F(FadersGl, AtDrawingScaleTwoTheLinesAreOneDevicePixelOnATwoPixelPitch) {
    HookGuard hook;
    struct Case {
        float scale;
        float value;
        int litFrom;  // first lit device row
    };
    // A 16 x 40 fader at (10, 10): device rows 20..99 at scale 2, 10..49 at scale 1.
    for (const Case c : {Case{2.0f, 0.5f, 60}, Case{1.0f, 0.5f, 30}, Case{2.0f, 0.3f, 76}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.value);
        gl_->beginFrame(0xFF000000u);
        context_->setDrawScale(c.scale);
        SLineFader f(CRect(10, 10, 26, 50), nullptr, 1, nullptr, 0xFF090B0Du, 66, false,
                     0xFF50A1DDu);
        f.setValue(c.value);
        f.draw(context_.get());
        ASSERT_NE(f.getTrackFace(), nullptr);
        EXPECT_EQ(f.getTrackFace()->getHeight(), int(40 * c.scale));
        const CDIB& p = picture();
        const int top = int(10 * c.scale), bottom = int(50 * c.scale);
        const int x = int(18 * c.scale);
        const std::vector<int> lit = rowsOf(p, x, top, bottom, 0x50A1DDu);
        const std::vector<int> dark = rowsOf(p, x, top, bottom, 0x4A4A4Au);
        ASSERT_FALSE(lit.empty());
        EXPECT_EQ(lit.front(), c.litFrom);
        EXPECT_EQ(int(lit.size()), (bottom - c.litFrom) / 2);  // every other row, one pixel thin
        EXPECT_EQ(int(dark.size()), (c.litFrom - top) / 2);
        for (int row : lit) EXPECT_EQ((row - top) % 2, 0);
        EXPECT_EQ(rgb(p.getPixel(x, top + 1)), 0x090B0Du);  // between lines: the back colour
    }
}

}  // namespace
