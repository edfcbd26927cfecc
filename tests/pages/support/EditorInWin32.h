#pragma once
// A product's editor opened in a top-level window of its own on Windows (Wine's X display in the
// test run), drawn by the kit or through OpenGL (the test's parameter): the GUI thread's pump and
// the pictures of the window, written as "win-<prefix>-<path>-<what>.png" in the build's
// screenshots folder. The kit's pictures are read back from the screen. Wine on the test's X
// server (Xvfb, Mesa's software GL) makes the WGL context and draws, but does not show an OpenGL
// child window on the screen (a plain WGL program's child window stays black there too), so the
// OpenGL path's pictures are its back buffer, read before each swap.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PageEditorAccess.h"
#include "core/GlobalPreferences.h"
#include "editor/OGLFrame.h"
#include "editor/OpenGLView.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "platform/GlSurface.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/GlFrameCapture.h"
#include "support/WinDisplay.h"

namespace pagestest {

struct WindowsDrawingPath {
    const char* name;
    bool openGL;
};

inline auto windowsDrawingPaths() {
    return ::testing::Values(WindowsDrawingPath{"software", false},
                             WindowsDrawingPath{"opengl", true});
}
inline std::string windowsDrawingPathName(
    const ::testing::TestParamInfo<WindowsDrawingPath>& info) {
    return info.param.name;
}

template <class EditorTestT>
class EditorInWin32 : public EditorTestT, public ::testing::WithParamInterface<WindowsDrawingPath> {
protected:
    void beforeEditor() override {
        GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue,
                                                 GetParam().openGL ? "false" : "true");
        // Wine's OpenGL on the test display is Mesa's software rasteriser.
        if (GetParam().openGL)
            platform::setSoftwareRasteriserPolicy(platform::SoftwareRasteriserPolicy::Allow);
    }

    void TearDown() override {
        if (this->HasFailure() && window)
            wintest::writePicture(wintest::readWindow(window),
                                  picturePrefix + "-" + GetParam().name + "-failed.png");
        platform::setSoftwareRasteriserPolicy(platform::SoftwareRasteriserPolicy::FromEnvironment);
        EditorTestT::TearDown();
    }

    // Opens the editor as a plug-in's in a host's window (a plain top-level window of the test,
    // on its own connection) and waits until it has settled.
    void openInHostWindow(const std::string& prefix) {
        platform::setConnectionFactory(nullptr);
        picturePrefix = std::string(QV_SCREENSHOT_DIR) + "/win-" + prefix;
        hostConnection = platform::openSystemConnection();
        ASSERT_NE(hostConnection, nullptr);
        platform::WindowOptions options;
        options.rect = {40, 60, 1184, 940};
        options.title = "host";
        host = hostConnection->createWindow(options);
        ASSERT_NE(host, nullptr);
        host->show();
        parent.window = host->id();
        parent.loop = &loop;
        if (GetParam().openGL) capture = std::make_unique<testsupport::GlFrameCapture>();
        ASSERT_TRUE(this->editor->open(&parent));
        CFrame* frame = this->editor->getFrame();
        ASSERT_NE(frame, nullptr);
        window = reinterpret_cast<HWND>(
            static_cast<LONG_PTR>(static_cast<LONG>(frame->getSystemWindow())));
        ASSERT_TRUE(IsWindow(window));
        EXPECT_EQ(GetParent(window),
                  reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(host->id()))));
        if (GetParam().openGL && dynamic_cast<OGLFrame*>(frame) == nullptr) {
            noOpenGLFrame();
            return;  // skipped, or failed in CI
        }
        ASSERT_TRUE(settle());
    }

    // Opens the editor in a top-level window titled `title` and waits until it has settled.
    // Skips the OpenGL path where the system gives the editor no OpenGL frame (fails in CI). Call
    // under ASSERT_NO_FATAL_FAILURE, then return when IsSkipped().
    void openInWindow(const char* title, const std::string& prefix) {
        platform::setConnectionFactory(nullptr);
        picturePrefix = std::string(QV_SCREENSHOT_DIR) + "/win-" + prefix;
        CreateDirectoryW(wide(QV_SCREENSHOT_DIR).c_str(), nullptr);
        parent.window = 0;
        parent.loop = &loop;
        parent.x = 20;
        parent.y = 40;
        parent.title = title;
        if (GetParam().openGL) capture = std::make_unique<testsupport::GlFrameCapture>();
        ASSERT_TRUE(this->editor->open(&parent));
        CFrame* frame = this->editor->getFrame();
        ASSERT_NE(frame, nullptr);
        window = reinterpret_cast<HWND>(
            static_cast<LONG_PTR>(static_cast<LONG>(frame->getSystemWindow())));
        ASSERT_TRUE(IsWindow(window));
        if (GetParam().openGL && dynamic_cast<OGLFrame*>(frame) == nullptr) {
            noOpenGLFrame();
            return;  // skipped, or failed in CI
        }
        ASSERT_TRUE(settle());
    }

    // The editor drew through the kit although the OpenGL path was asked for: Wine's OpenGL on
    // this display gave it no usable WGL context. Skipped where that can happen; in CI
    // (CI=true), where Wine gives one, a failure.
    static void noOpenGLFrame() {
        const char* ci = std::getenv("CI");
        if (ci && std::strcmp(ci, "true") == 0)
            FAIL() << "no OpenGL frame: Wine gave the editor no usable WGL context (CI=true)";
        GTEST_SKIP() << "no OpenGL frame: Wine's OpenGL on this display gave the editor no "
                        "usable context, so it draws through the kit";
    }

    static std::wstring wide(const std::string& text) {
        return std::wstring(text.begin(), text.end());
    }

    bool pumpUntil(const std::function<bool()>& done) {
        return wintest::waitUntil(done, [&] {
            loop.runOnce(20);
            this->idleCycle();
        });
    }

    bool settle() {
        int cycles = 0;
        std::function<bool()> drawn;
        return pumpUntil([&] {
            if (PageEditorTestAccess::layoutDirty(*this->editor)) {
                drawn = nullptr;
                return false;
            }
            if (++cycles <= 12) return false;
            if (!GetParam().openGL) return true;
            auto* frame = dynamic_cast<OGLFrame*>(this->editor->getFrame());
            if (!frame || !frame->getRenderView()) return false;
            if (!drawn) drawn = testsupport::renderSettled(*frame->getRenderView());
            return drawn();
        });
    }

    void command(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        this->editor->valueChanged(&update);
    }

    // Pictures the window as `what` once settled: a picture of many colours (text, controls),
    // unlike every one before it.
    void shoot(const std::string& what) {
        if (this->HasFatalFailure()) return;  // one picture missing says it all
        ASSERT_TRUE(settle()) << what;
        const std::string path = picturePrefix + "-" + GetParam().name + "-" + what + ".png";
        wintest::ScreenPicture picture;
        // The screen shows the last frame once the system has put it there.
        std::set<std::uint32_t> colours;
        ASSERT_TRUE(pumpUntil([&] {
            picture = GetParam().openGL ? backBuffer() : wintest::readWindow(window);
            colours.clear();
            for (std::uint32_t p : picture.pixels) colours.insert(p & 0xffffff);
            return colours.size() > 50;
        })) << what
            << ": the window shows " << colours.size() << " colours";
        EXPECT_GT(picture.width, 1000) << what;
        for (const wintest::ScreenPicture& before : pictures)
            EXPECT_NE(before.pixels, picture.pixels) << what << " is a picture taken before";
        pictures.push_back(picture);
        ASSERT_TRUE(wintest::writePicture(picture, path)) << path;
    }

    // The OpenGL path's last frame as a picture of the screen's kind.
    wintest::ScreenPicture backBuffer() {
        wintest::ScreenPicture picture;
        const std::unique_ptr<CDIB> frame = capture ? capture->picture() : nullptr;
        if (!frame) return picture;
        picture.width = frame->getWidth();
        picture.height = frame->getHeight();
        picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
        std::memcpy(picture.pixels.data(), frame->getPixels(), picture.pixels.size() * 4);
        for (std::uint32_t& p : picture.pixels) p &= 0xffffff;
        return picture;
    }

    std::unique_ptr<testsupport::GlFrameCapture> capture;
    std::unique_ptr<platform::WindowConnection> hostConnection;
    std::unique_ptr<platform::Window> host;
    platform::EventLoop loop;
    platform::WindowParent parent;
    HWND window = nullptr;
    std::string picturePrefix;
    std::vector<wintest::ScreenPicture> pictures;
};

}  // namespace pagestest
