// The rack editor's Performance and Sound pages and an envelope graph drawn by the kit's software
// context and by the OpenGL context, compared tile by tile with the tolerance of the kit's
// GL-against-software scene: a tile may hold 2 % of pixels that differ by more than a step of
// rounding. A line, frame or bar that only one path draws fails its tile. Both pictures of each
// page go to the build's screenshots folder (tobrace-bothpaths-<path>-<page>.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "RackEditorFixture.h"
#include "core/FrameworkTags.h"
#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/EditorCaches.h"
#include "editor/EditorGlobals.h"
#include "editor/OGLFrame.h"
#include "editor/PngWriter.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "support/GlTestContext.h"
#include "widgets/EnvelopeGraph.h"

namespace pagestest {
namespace {

constexpr int kTile = 24;

std::uint32_t rgb(std::uint32_t pixel) {
    return pixel & 0xFFFFFFu;
}

// The largest channel difference of two pixels.
int step(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// Whether the pixel (x, y) of `a` differs by more than 1 in a channel from every pixel of `b`
// within one pixel of (x, y). The two paths round a bitmap placed at a fractional coordinate
// differently, so its edge may lie one pixel apart; a line or bar that one path leaves out has
// no match near it.
bool differs(const CDIB& a, const CDIB& b, int x, int y) {
    const std::uint32_t pa = rgb(a.getPixel(x, y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int bx = x + dx, by = y + dy;
            if (bx < 0 || by < 0 || bx >= b.getWidth() || by >= b.getHeight()) continue;
            if (step(pa, rgb(b.getPixel(bx, by))) <= 1) return false;
        }
    return true;
}

// Every tile of kTile x kTile pixels (smaller at the right and bottom edges) in which more than
// 2 % of the pixels differ (either picture's pixel without a match near it in the other);
// "" when none.
std::string tilesThatDiffer(const CDIB& gl, const CDIB& software) {
    std::ostringstream out;
    const int width = std::min(gl.getWidth(), software.getWidth());
    const int height = std::min(gl.getHeight(), software.getHeight());
    for (int top = 0; top < height; top += kTile)
        for (int left = 0; left < width; left += kTile) {
            const int right = std::min(width, left + kTile);
            const int bottom = std::min(height, top + kTile);
            int differing = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    differing += differs(gl, software, x, y) || differs(software, gl, x, y);
            if (differing * 100 > (right - left) * (bottom - top) * 2)
                out << " (" << left << ", " << top << "): " << differing;
        }
    return out.str();
}

// Writes the picture, opaque, into the build's screenshots folder.
void writeScreenshot(const CDIB& picture, const std::string& name) {
    std::filesystem::create_directories(QV_SCREENSHOT_DIR);
    CDIB opaque(picture.getWidth(), picture.getHeight(), false);
    std::memcpy(opaque.getPixels(), picture.getPixels(),
                std::size_t(picture.getStride()) * std::size_t(picture.getHeight()));
    EXPECT_TRUE(writePng(opaque, std::string(QV_SCREENSHOT_DIR) + "/" + name)) << name;
}

// Draws the frame by both paths: the software picture first, then the OpenGL one on a buffer
// of the frame's size. Both start black.
struct BothPictures {
    std::unique_ptr<CDIB> software;
    std::unique_ptr<CDIB> gl;
    std::string skip;
};

BothPictures drawBoth(CFrame& frame) {
    BothPictures both;
    const CRect size = frame.getViewSize();
    const int width = int(size.getWidth()), height = int(size.getHeight());
    both.software = std::make_unique<CDIB>(width, height, false);
    both.software->fill(0xFF000000u);
    {
        COffscreenContext context(both.software.get());
        frame.drawInto(&context);
    }
    GlTestContext gl(width, height);
    if (!gl.usable()) {
        both.skip = gl.skipReason();
        return both;
    }
    {
        CGLContext context(nullptr, getTrueTypeFont("OpenSans-Regular"));
        context.setClipRect(size);
        gl.beginFrame(0xFF000000u);
        frame.drawInto(&context);
        both.gl = gl.readPixels();
        EXPECT_EQ(gl.glError(), 0u);
    }
    return both;
}

class BothPaths : public RackEditorTest {
protected:
    void command(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
        for (int i = 0; i < 4; ++i) idleCycle();
    }
    // Draws the page both ways, writes both pictures and compares them.
    void comparePage(const std::string& page) {
        CFrame* frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
        const BothPictures both = drawBoth(*frame);
        if (!both.skip.empty()) GTEST_SKIP() << both.skip;
        writeScreenshot(*both.software, "tobrace-bothpaths-software-" + page + ".png");
        writeScreenshot(*both.gl, "tobrace-bothpaths-opengl-" + page + ".png");
        EXPECT_EQ(tilesThatDiffer(*both.gl, *both.software), "") << page;
    }
};

TEST_F(BothPaths, PerformanceAndSoundPagesLookTheSame) {
    ASSERT_TRUE(open());
    comparePage("performance");
    command(kGUIMode, 1.0f);
    comparePage("sound");
}

TEST(BothPathsEnvelope, TheEnvelopeGraphLooksTheSame) {
    clearFontCache();
    // The graph in a container at (20, 10), with three breakpoints.
    CFrame frame(CRect(0, 0, 200, 140), nullptr, nullptr);
    auto* container = new CViewContainer(CRect(20, 10, 200, 140), &frame);
    frame.addView(container);
    auto* graph = new EnvelopeGraph(CRect(5, 10, 165, 110), nullptr, 7, nullptr);
    graph->addPoint(-1, -1, 0.2f, 0.9f, 0.2f, 0.9f);
    graph->addPoint(-1, -1, 0.3f, 0.5f, 0.3f, 0.5f);
    graph->addPoint(-1, -1, 0.4f, 0.0f, 0.4f, 0.0f);
    container->addView(graph);
    const BitmapDrawHook old = bitmapDrawHook.exchange(&drawBitmapWithGL);
    const BothPictures both = drawBoth(frame);
    bitmapDrawHook.store(old);
    if (!both.skip.empty()) GTEST_SKIP() << both.skip;
    EXPECT_EQ(tilesThatDiffer(*both.gl, *both.software), "");
    // The outline is there at all: a grey-blue pixel on the graph's top edge.
    int outline = 0;
    for (int x = 30; x < 180; ++x) outline += rgb(both.software->getPixel(x, 20)) != 0;
    EXPECT_GT(outline, 100);
}

}  // namespace
}  // namespace pagestest
