// The rack editor behind a VST 3 view attached to a real X11 window: the view opens it in the
// host's window on the host's run loop, and it draws the Performance page there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "ViewFakes.h"
#include "kit/gui/CFrame.h"
#include "platform/Window.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "vst3/VST3WrapEditorView.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pagestest {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tobrace::PlugEdTestAccess;

// Whether the window's header strip (the product's title, the page buttons) holds more than one
// colour: a window that has not drawn is one colour.
using RackEditorVst3ViewX11 = RackEditorTest;

TEST_F(RackEditorVst3ViewX11, TheAttachedViewDrawsThePerformancePage) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened = xtest::openHostWindow({40, 40, 1184, 940}, "vst3 view host");
    ASSERT_NE(opened.window, nullptr);
    auto& host = opened.connection;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    xtest::FailurePicture failure(opened.window->id());

    auto* effect = new viewtest::RecordingEffect;
    auto* loop = new viewtest::FakeRunLoop;
    auto* plugFrame = new viewtest::FakePlugFrame(loop);
    auto* view = new VST3WrapEditorView(effect, editor, "Test Host");
    view->setFrame(plugFrame);
    ASSERT_EQ(
        view->attached(reinterpret_cast<void*>(opened.window->id()), kPlatformTypeX11EmbedWindowID),
        kResultOk);
    ASSERT_NE(editor->getFrame(), nullptr);

    // The host's UI thread: its loop's descriptors and timers, its own connection.
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        return xtest::waitUntil(done, [&] {
            loop->fireReadable(20);
            loop->fireTimers(false);
            host->dispatch();
            idleCycle();
        });
    };
    EXPECT_TRUE(pumpUntil([&] {
        return !PlugEdTestAccess::layoutDirty(*editor) &&
               PlugEdTestAccess::appliedUiMode(*editor) == 0 &&
               xtest::bandPainted(display, opened.window->id(), 400, 32);
    })) << "the view never drew the editor";
    // The Performance page is the one on show, with its part table.
    CControl* partTable = firstControl(tobrace::kGUIPartTableContainer);
    ASSERT_NE(partTable, nullptr);
    EXPECT_TRUE(partTable->isVisible());
    const xtest::ScreenRect area = xtest::screenRectOf(display, opened.window->id());
    std::filesystem::create_directories(QV_SCREENSHOT_DIR);
    EXPECT_TRUE(xtest::writeScreenPng(display, area,
                                      std::string(QV_SCREENSHOT_DIR) + "/tobrace-vst3-view.png"));

    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(editor->getFrame(), nullptr);
    view->setFrame(nullptr);
    view->release();
    plugFrame->release();
    loop->release();
    effect->release();
    XCloseDisplay(display);
    failure.writeIfFailed();
}

}  // namespace
}  // namespace pagestest
