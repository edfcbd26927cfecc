// The view on the real X server (the test run's Xvfb): an editor that opens a kit frame as a child
// of the host's window hands the frame's display connection to the host's run loop, so X events
// are handled on the host's UI thread. Runs under the display lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ViewFakes.h"
#include "kit/gui/CFrame.h"
#include "platform/Window.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "vst3/HostRunLoop.h"
#include "vst3/VST3WrapEditorView.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace viewtest;

// Opens a kit frame in the parent the view hands over, as the real editor does.
class KitFrameEditor : public RecordingEditor {
public:
    bool openWithPlatformFlag(void* ptr, bool flag) override {
        RecordingEditor::openWithPlatformFlag(ptr, flag);
        frame = std::make_unique<CFrame>(CRect(0, 0, rect.right, rect.bottom), ptr, nullptr);
        return frame->isOpen();
    }
    void close() override {
        frame.reset();
        RecordingEditor::close();
    }
    std::unique_ptr<CFrame> frame;
};

TEST(EditorViewX11, KitFrameConnectionIsWatchedOnTheHostLoopWhileOpen) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened = xtest::openHostWindow({100, 100, 400, 300}, "view host");
    auto& host = opened.connection;
    auto& hostWindow = opened.window;
    ASSERT_NE(hostWindow, nullptr);

    KitFrameEditor editor;
    auto* effect = new RecordingEffect;
    auto* loop = new FakeRunLoop;
    auto* plugFrame = new FakePlugFrame(loop);
    auto* view = new VST3WrapEditorView(effect, &editor, "Test Host");
    view->setFrame(plugFrame);
    ASSERT_EQ(
        view->attached(reinterpret_cast<void*>(hostWindow->id()), kPlatformTypeX11EmbedWindowID),
        kResultOk);
    ASSERT_NE(editor.frame, nullptr);
    ASSERT_TRUE(editor.frame->isOpen());
    EXPECT_EQ(editor.frame->getRunLoop(), editor.openedWith.loop);
    const int fd = editor.frame->getConnection()->fd();
    ASSERT_GE(fd, 0);
    // Beside the frame's, the connection of the view's own window, which the frame opened in.
    const std::vector<int> watched = loop->watchedFds();
    EXPECT_EQ(watched.size(), 2u);
    EXPECT_NE(std::find(watched.begin(), watched.end(), fd), watched.end());
    EXPECT_NE(editor.openedWith.window, hostWindow->id());

    // The frame's window events (mapping, exposure) arrive through the handler on the host's
    // loop, and the frame reads them there: the descriptor does not stay readable.
    xtest::FailurePicture picture(hostWindow->id());
    // The library may already have read the first events off the socket; showing the host's
    // window again exposes the frame's window anew.
    EXPECT_TRUE(xtest::waitUntil([&] { return loop->readableCalls > 0; },
                                 [&] {
                                     loop->fireReadable(20);
                                     host->dispatch();
                                     if (loop->readableCalls == 0) {
                                         hostWindow->hide();
                                         hostWindow->show();
                                         host->flush();
                                     }
                                 }));
    const int calls = loop->readableCalls;
    loop->fireReadable(0);
    loop->fireReadable(0);
    EXPECT_LE(loop->readableCalls - calls, 1);

    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(editor.frame, nullptr);
    EXPECT_TRUE(loop->watchedFds().empty());
    EXPECT_EQ(loop->timerCount(), 0u);
    picture.watch(0);
    view->setFrame(nullptr);
    view->release();
    plugFrame->release();
    loop->release();
    effect->release();
}

}  // namespace
