// The OpenGL view's render thread against the GUI thread, on scripted GL surfaces (the GL
// driver is not instrumented): the frame's view lock serialises the frames with the GUI
// thread's work on the views, and teardown joins the thread before the surface goes.

#include <gtest/gtest.h>

#include "editor/OpenGLView.h"
#include "kit/gui/CFrame.h"
#include "support/OpenGLViewTesting.h"

namespace {

using testsupport::CountingGlView;
using testsupport::eventually;

TEST(OpenGLViewThreads, FramesAndGuiWorkShareTheViewsUnderTheFramesLock) {
    testsupport::ScriptedGlScope scripted;
    testsupport::IdleEditor editor;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, &editor);
    // State of the view tree: plain data that only the frame's lock guards.
    int treeState = 0;
    editor.onIdle = [&] { ++treeState; };
    auto* view = new CountingGlView(CRect(0, 0, 300, 200));
    view->onRender = [&] { treeState += 2; };
    frame.addView(view);
    ASSERT_TRUE(view->contextReady);

    std::atomic<int> swaps{0};
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard guard(frame.getViewLock());
            ++treeState;
            view->setWindowPosition(i % 7, i % 5);
        }
        view->setViewSize(CRect(0, 0, 300 - i % 50, 200));  // moves the GL window under the lock
        view->contentScale = 1.0f + float(i % 3);           // the editor's zoom
        if (i % 50 == 0) OpenGLView::setBeforeSwapHook([&](OpenGLView&) { ++swaps; });
        if (i % 50 == 25) OpenGLView::setBeforeSwapHook(nullptr);
        if (i % 20 == 0) {
            const int seen = view->renders.load();
            ASSERT_TRUE(eventually([&] { return view->renders.load() > seen; }));
        }
    }
    frame.removeView(view, true);
    OpenGLView::setBeforeSwapHook(nullptr);
    std::lock_guard guard(frame.getViewLock());
    EXPECT_GT(treeState, 200);
    EXPECT_EQ(scripted.gl->faults(), std::vector<std::string>{});
}

TEST(OpenGLViewThreads, StoppedFromTheLockHolderWhileFramesRun) {
    testsupport::ScriptedGlScope scripted;
    for (int round = 0; round < 5; ++round) {
        CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
        auto* view = new CountingGlView(CRect(0, 0, 100, 100));
        view->onRender = [view] { view->requestFrame(); };  // frames keep coming
        frame.addView(view);
        ASSERT_TRUE(eventually([&] { return view->renders.load() > round % 3; }));
        {
            // A close from an event: the GUI thread holds the lock and takes the view away.
            std::lock_guard guard(frame.getViewLock());
            frame.removeView(view, true);
        }
        EXPECT_EQ(scripted.gl->liveSurfaces(), 0);
    }
    EXPECT_EQ(scripted.gl->faults(), std::vector<std::string>{});
}

}  // namespace
