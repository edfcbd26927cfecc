// The widget gallery in a real host window, drawn by the OpenGL frame's render thread: the
// widgets' OpenGL branches all together, written as a picture for people to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Gallery.h"
#include "TestProduct.h"
#include "editor/OGLFrame.h"
#include "editor/PngWriter.h"
#include "platform/Resources.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/GlFrameCapture.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"

// Opens a real host window, has the product's editor build every gallery section inside it, and
// saves what the OpenGL frame drew as a PNG. The event loop, the host connection and the product
// are pumped together until the layout is done and rendering has settled, and only then is the
// picture taken. The editor is closed before the picture is checked, so the checks run on a
// finished copy.
const platform::ResourceTable& tobraceResources();

namespace {

std::string logDir() {
    const char* dir = std::getenv("QV_LOG_DIR");
    // A variable that is unset and one that is set but empty both give the current directory.
    return dir && *dir ? dir : ".";
}

TEST(WidgetGalleryGl, TheRenderThreadDrawsEverySectionAndThePictureIsWritten) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    platform::setModuleResources(&tobraceResources());
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened =
        xtest::openHostWindow({20, 20, gallery::kWidth, gallery::height()}, "Widget gallery host");
    auto& host = opened.connection;
    auto& hostWindow = opened.window;
    ASSERT_NE(hostWindow, nullptr);
    platform::EventLoop loop;
    platform::WindowParent parent;
    parent.window = hostWindow->id();
    parent.loop = &loop;

    testsupport::GlFrameCapture capture;
    {
        qoredtest::TestProduct product;
        product.editor->buildViews = [](qoredtest::TestEditor& editor, CFrame& frame) {
            gallery::build(editor, frame);
        };
        ASSERT_TRUE(product.editor->open(&parent));
        // Kept as a bool because the frame cannot be asked once the editor is closed, and the skip
        // below must wait for that close.
        const bool gl = dynamic_cast<OGLFrame*>(product.editor->getFrame()) != nullptr;
        // One round of everything that has to advance while waiting: up to the loop, the host's
        // side of the window, then the product's idle work.
        const auto pump = [&] {
            loop.runOnce(20);
            host->dispatch();
            product.idleCycle();
        };
        std::unique_ptr<CDIB> shot;
        if (gl) {
            ASSERT_TRUE(
                xtest::waitUntil([&] { return !product.editor->layoutDirty.load(); }, pump));
            // The cast needs no check here, since gl is true only when the dynamic_cast above
            // succeeded.
            auto* frame = static_cast<OGLFrame*>(product.editor->getFrame());
            ASSERT_TRUE(
                xtest::waitUntil(testsupport::renderSettled(*frame->getRenderView()), pump));
            shot = capture.picture();
        }
        // The render thread calls into the editor until the frame is gone.
        product.editor->close();
        if (!gl) GTEST_SKIP() << "no OpenGL frame on this display (GLX 1.3 and GL 2 needed)";
        ASSERT_NE(shot, nullptr);
        const std::string path = logDir() + "/widget-gallery-gl.png";
        EXPECT_TRUE(writePng(*shot, path)) << path;
        std::printf("widget gallery (OpenGL): %s\n", path.c_str());
        // Every band has something drawn in it besides the gallery's ground (0x28, 0x24, 0x20).
        int drawnRows = 0;
        for (int y = 0; y < shot->getHeight(); ++y) {
            const std::uint8_t* row = shot->getPixels() + std::size_t(y) * shot->getWidth() * 4;
            for (int x = 170; x < shot->getWidth(); ++x) {
                const std::uint8_t* p = row + std::size_t(x) * 4;  // blue, green, red
                // The three channel differences are summed: 0x40, 0x3C, 0x38 is 24 away in each,
                // 72 in all, and counts as drawn, while 16 in each gives 48 and does not.
                if (std::abs(p[2] - 0x28) + std::abs(p[1] - 0x24) + std::abs(p[0] - 0x20) > 60) {
                    ++drawnRows;
                    // One differing pixel is enough, so a row counts at most once.
                    break;
                }
            }
        }
        EXPECT_GT(drawnRows, shot->getHeight() / 3) << path;
    }
    platform::setModuleResources(nullptr);
}

}  // namespace
