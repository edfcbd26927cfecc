// The envelope graph drawn by the OpenGL context, read back from Mesa's software renderer: the
// outline and the joining lines (OpenGL only), placed in frame coordinates through a container,
// and handle images rebuilt for a new drawing scale.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/EditorGlobals.h"
#include "editor/OGLFrame.h"
#include "editor/gl/GlFixture.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "widgets/EnvelopeGraph.h"

namespace {

using gltest::inkIn;
using gltest::rgb;
using EnvelopeGl = gltest::GlFixture;

struct HookGuard {
    BitmapDrawHook old = bitmapDrawHook.exchange(&drawBitmapWithGL);
    ~HookGuard() { bitmapDrawHook.store(old); }
};

// Whether some pixel within one of (x, y) has exactly the colour 0xRRGGBB.
bool colourNear(const CDIB& p, int x, int y, std::uint32_t colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (rgb(p.getPixel(x + dx, y + dy)) == colour) return true;
    return false;
}

// A grey line pixel (equal channels, clearly lit) within one of (x, y).
bool greyNear(const CDIB& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const std::uint32_t c = rgb(p.getPixel(x + dx, y + dy));
            const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (r == g && g == b && r >= 100 && r <= 140) return true;
        }
    return false;
}

TEST_F(EnvelopeGl, OutlineAndLinesAreDrawnInFrameCoordinatesUnderTheHandles) {
    HookGuard hook;
    // A container at (20, 10) holds the graph at (0, 10): the graph spans (20, 20)-(180, 110) of
    // the frame, its graph rectangle 154 x 84.
    CFrame frame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr);
    auto* container = new CViewContainer(CRect(20, 10, 200, 120), &frame);
    frame.addView(container);
    auto* graph = new EnvelopeGraph(CRect(0, 10, 160, 100), nullptr, 7, nullptr);
    graph->addPoint(-1, -1, 0.5f, 0.5f, 0.5f, 0.5f);  // local (86, 45): frame (106, 65)
    container->addView(graph);
    frame.drawInto(context_.get());
    const CDIB& p = picture();

    // The outline: 0x162e40 (kit colour 0xff402e16) on the view's edge in the frame.
    EXPECT_TRUE(colourNear(p, 100, 20, 0x162e40)) << std::hex << rgb(p.getPixel(100, 20));
    EXPECT_TRUE(colourNear(p, 100, 109, 0x162e40));
    EXPECT_TRUE(colourNear(p, 20, 60, 0x162e40));
    EXPECT_TRUE(colourNear(p, 179, 60, 0x162e40));
    EXPECT_EQ(inkIn(p, 0, 0, 19, 19), 0);  // nothing at the container's or frame's corner

    // The line from the origin (frame (23, 107)) to the breakpoint, grey, half way along.
    EXPECT_TRUE(greyNear(p, (23 + 106) / 2, (107 + 65) / 2));
    // The handles over it: the origin's grey and the normal colour at their centres.
    EXPECT_EQ(rgb(p.getPixel(23, 107)), 0x808080u);
    EXPECT_EQ(rgb(p.getPixel(106, 65)), 0x8bafc6u);
    EXPECT_EQ(graph->getBuiltHandleSize(), 6);
}

TEST_F(EnvelopeGl, ANewDrawingScaleRebuildsTheHandleImages) {
    HookGuard hook;
    EnvelopeGraph graph(CRect(10, 10, 110, 60), nullptr, 7, nullptr);
    graph.draw(context_.get());
    ASSERT_NE(graph.getHandleBitmap(0), nullptr);
    EXPECT_EQ(graph.getBuiltHandleSize(), 6);
    const int width1 = graph.getHandleBitmap(0)->getWidth();

    context_->setDrawScale(2.0f);
    context_->setPixelScale(2.0f);
    graph.draw(context_.get());
    EXPECT_EQ(graph.getBuiltHandleSize(), 12);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(graph.getHandleBitmap(i), nullptr);
        EXPECT_EQ(graph.getHandleBitmap(i)->getWidth(), 2 * width1);
        EXPECT_FLOAT_EQ(graph.getHandleBitmap(i)->getScale(), 2.0f);
    }
}

}  // namespace
