// The OpenGL view on scripted GL surfaces: creation step by step with its fallbacks and
// refusals, the render thread (lock, editor idle, pacing), resizing and teardown.

#include "editor/OpenGLView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "support/LockProbe.h"
#include "support/OpenGLViewTesting.h"

namespace {

using namespace std::chrono_literals;
using platform::ScriptedGl;
using testsupport::CountingGlView;
using testsupport::eventually;
using testsupport::IdleEditor;
using testsupport::ScriptedGlScope;

using Calls = std::vector<std::string>;

// The calls up to the render thread's first (the creation's own).
Calls creationCalls(const ScriptedGl& gl, std::size_t count) {
    Calls calls = gl.calls();
    if (calls.size() > count) calls.resize(count);
    return calls;
}

const CRect kViewRect(10, 20, 110, 70);

// What the creation asks of the surface, and what the view ends with, by script and sample
// count.
TEST(OpenGLViewCreation, StepsFallbacksAndFailures) {
    const Calls made = {"open",    "config 0", "window 0 10,20 100x50",
                        "context", "current",  "version"};
    const Calls started = {"interval 1", "release", "current", "release"};  // then initGL
    auto join = [](Calls a, const Calls& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::int32_t samples;
        std::function<void(ScriptedGl::Script&)> script;
        bool ready;
        Calls calls;  // for a ready view: the creation's, before the render thread's
    };
    const Case cases[] = {
        {"plain", 0, [](ScriptedGl::Script&) {}, true, join(made, started)},
        {"multisampled",
         4,
         [](ScriptedGl::Script&) {},
         true,
         {"open", "config 4", "window 0 10,20 100x50", "context", "current", "version",
          "multisample", "interval 1", "release", "current", "release"}},
        {"64 samples asked again without",
         64,
         [](ScriptedGl::Script&) {},
         true,
         {"open", "config 64", "config 0", "window 0 10,20 100x50", "context", "current", "version",
          "interval 1", "release", "current", "release"}},
        {"no swap control",
         0,
         [](ScriptedGl::Script& s) { s.swapControl = false; },
         true,
         {"open", "config 0", "window 0 10,20 100x50", "context", "current", "version", "release",
          "current", "release"}},
        {"no display",
         0,
         [](ScriptedGl::Script& s) { s.display = false; },
         false,
         {"open", "destroy"}},
        {"no configuration",
         0,
         [](ScriptedGl::Script& s) { s.configs = false; },
         false,
         {"open", "config 0", "destroy"}},
        {"no configuration at all",
         4,
         [](ScriptedGl::Script& s) { s.configs = false; },
         false,
         {"open", "config 4", "config 0", "destroy"}},
        {"no window",
         0,
         [](ScriptedGl::Script& s) { s.window = false; },
         false,
         {"open", "config 0", "window 0 10,20 100x50", "destroy"}},
        {"no context",
         0,
         [](ScriptedGl::Script& s) { s.context = false; },
         false,
         {"open", "config 0", "window 0 10,20 100x50", "context", "destroy"}},
        {"not current",
         0,
         [](ScriptedGl::Script& s) { s.current = false; },
         false,
         {"open", "config 0", "window 0 10,20 100x50", "context", "current",
          // teardown: releaseGL under the lock, the context not current
          "current", "destroy"}},
        // A context exists: its owner frees its GL objects with it current.
        {"GL 1.5", 0, [](ScriptedGl::Script& s) { s.version = "1.5 Mesa"; }, false,
         join(made, {"release", "current", "release", "destroy"})},
        {"no version", 0, [](ScriptedGl::Script& s) { s.version = ""; }, false,
         join(made, {"release", "current", "release", "destroy"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGl::Script script;
        c.script(script);
        ScriptedGlScope scripted(script);
        CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
        auto* view = new CountingGlView(kViewRect, c.samples);
        frame.addView(view);
        EXPECT_EQ(view->contextReady, c.ready);
        EXPECT_EQ(view->hasRenderThread(), c.ready);
        EXPECT_EQ(view->hasSurface(), c.ready);
        EXPECT_EQ(scripted.gl->liveSurfaces(), c.ready ? 1 : 0);
        EXPECT_EQ(view->inits.load(), c.ready ? 1 : 0);
        if (c.ready) {
            EXPECT_EQ(creationCalls(*scripted.gl, c.calls.size()), c.calls);
        } else {
            EXPECT_EQ(scripted.gl->calls(), c.calls);
        }
        frame.removeView(view, true);
        EXPECT_EQ(scripted.gl->liveSurfaces(), 0);
        EXPECT_EQ(scripted.gl->faults(), Calls{});
    }
}

// A context of a software rasteriser is refused unless allowed (by the environment, which the
// test run sets, or by the process's policy); any other renderer is taken.
TEST(OpenGLViewCreation, ASoftwareRasteriserIsRefusedUnlessAllowed) {
    using Policy = platform::SoftwareRasteriserPolicy;
    struct Case {
        const char* renderer;
        Policy policy;
        const char* environment;  // QV_GL_ALLOW_SOFTWARE_RASTERISER; null: unset
        bool ready;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Policy::FromEnvironment, nullptr, false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Policy::FromEnvironment, "0", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Policy::FromEnvironment, "", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Policy::FromEnvironment, "1", true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Policy::Refuse, "1", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Policy::Allow, nullptr, true},
        {"softpipe", Policy::Refuse, nullptr, false},
        {"Gallium 0.4 on SWRAST", Policy::Refuse, nullptr, false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Policy::Refuse, nullptr, true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", Policy::Refuse, nullptr,
         true},
        {"", Policy::Refuse, nullptr, true},
    };
    const char* before = std::getenv("QV_GL_ALLOW_SOFTWARE_RASTERISER");
    const std::string saved = before ? before : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.renderer) + " / " + (c.environment ? c.environment : "unset"));
        if (c.environment)
            setenv("QV_GL_ALLOW_SOFTWARE_RASTERISER", c.environment, 1);
        else
            unsetenv("QV_GL_ALLOW_SOFTWARE_RASTERISER");
        platform::setSoftwareRasteriserPolicy(c.policy);
        ScriptedGl::Script script;
        script.renderer = c.renderer;
        ScriptedGlScope scripted(script);
        CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
        auto* view = new CountingGlView(kViewRect);
        frame.addView(view);
        EXPECT_EQ(view->contextReady, c.ready);
        EXPECT_EQ(view->hasRenderThread(), c.ready);
        EXPECT_EQ(view->inits.load(), c.ready ? 1 : 0);
        frame.removeView(view, true);
        EXPECT_EQ(scripted.gl->liveSurfaces(), 0);
        EXPECT_EQ(scripted.gl->faults(), Calls{});
    }
    platform::setSoftwareRasteriserPolicy(Policy::FromEnvironment);
    if (before)
        setenv("QV_GL_ALLOW_SOFTWARE_RASTERISER", saved.c_str(), 1);
    else
        unsetenv("QV_GL_ALLOW_SOFTWARE_RASTERISER");
}

TEST(OpenGLViewCreation, ASecondContextOrAttachIsRefusedAndLeavesTheFirstRunning) {
    ScriptedGlScope scripted;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
    auto* view = new CountingGlView(kViewRect);
    frame.addView(view);
    ASSERT_TRUE(view->contextReady);
    EXPECT_FALSE(view->createContext());
    EXPECT_FALSE(view->attached(&frame));
    EXPECT_TRUE(view->contextReady);
    EXPECT_TRUE(view->hasRenderThread());
    EXPECT_EQ(scripted.gl->count("open"), 1);
    EXPECT_EQ(scripted.gl->liveSurfaces(), 1);
    EXPECT_TRUE(eventually([&] { return view->renders.load() > 0; }));

    // Removed: the thread ends, the GL objects are released in their context, the surface goes.
    frame.removeView(view, false);
    EXPECT_FALSE(view->hasRenderThread());
    EXPECT_FALSE(view->hasSurface());
    EXPECT_EQ(view->releases.load(), 1);
    EXPECT_EQ(scripted.gl->liveSurfaces(), 0);
    const Calls calls = scripted.gl->calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(Calls(calls.end() - 3, calls.end()), (Calls{"current", "release", "destroy"}));
    EXPECT_FALSE(view->removed(&frame)) << "not attached any more";
    delete view;
    EXPECT_EQ(scripted.gl->faults(), Calls{});
}

// Every cycle that draws: under the frame's view lock, the editor's idle, then the drawing with
// the context current; the scales are set once at the thread's start.
TEST(OpenGLViewRenderThread, EachFrameIdlesAndDrawsUnderTheFramesLock) {
    ScriptedGl::Script script;
    script.windowScale = 1.5;
    ScriptedGlScope scripted(script);
    IdleEditor editor;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, &editor);
    std::mutex orderLock;
    std::vector<std::string> order;
    std::atomic<bool> lockFreeInIdle{false};
    std::atomic<bool> lockFreeInRender{false};
    editor.onIdle = [&] {
        if (testsupport::freeForOtherThreads(frame.getViewLock())) lockFreeInIdle = true;
        // Something changes in every idle: every cycle draws.
        CView::noteChange();
        std::lock_guard guard(orderLock);
        order.push_back("idle");
    };
    auto* view = new CountingGlView(kViewRect);
    view->onRender = [&] {
        if (testsupport::freeForOtherThreads(frame.getViewLock())) lockFreeInRender = true;
        std::lock_guard guard(orderLock);
        order.push_back("render");
    };
    view->contentScale = 3.0f;
    view->baseScale = 2.0f;
    frame.addView(view);
    ASSERT_TRUE(view->contextReady);
    EXPECT_EQ(&view->lock(), &frame.getViewLock());
    ASSERT_TRUE(eventually([&] { return view->renders.load() >= 3; }));
    frame.removeView(view, true);

    EXPECT_FALSE(lockFreeInIdle.load());
    EXPECT_FALSE(lockFreeInRender.load());
    std::lock_guard guard(orderLock);
    ASSERT_GE(order.size(), 6u);
    for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
        EXPECT_EQ(order[i], "idle") << i;
        EXPECT_EQ(order[i + 1], "render") << i;
    }
    EXPECT_EQ(scripted.gl->faults(), Calls{});
}

TEST(OpenGLViewRenderThread, ScalesAreTheWindowsAndTheLockIsTheViewsOwnWithoutAFrame) {
    ScriptedGl::Script script;
    script.windowScale = 1.5;
    ScriptedGlScope scripted(script);
    CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
    auto* view = new CountingGlView(kViewRect);
    EXPECT_NE(&view->lock(), &frame.getViewLock());
    view->contentScale = 3.0f;
    view->baseScale = 2.0f;
    frame.addView(view);
    ASSERT_TRUE(eventually([&] { return view->renders.load() > 0; }));
    EXPECT_FLOAT_EQ(view->baseScale.load(), 1.0f);
    EXPECT_FLOAT_EQ(view->contentScale.load(), 1.5f);
    EXPECT_FLOAT_EQ(view->viewportScale, 1.0f);
    frame.removeView(view, true);
}

// One row a frame: how long the frame took, and the sleep that follows it.
TEST(OpenGLViewRenderThread, FramesArePacedToSixteenMilliseconds) {
    struct Case {
        std::chrono::microseconds took;
        bool until;                       // sleep until the frame's start + 16 ms, else 1 ms
        std::chrono::microseconds sleep;  // from the end of the frame
    };
    const std::vector<Case> cases = {
        {20ms, false, 1ms}, {3ms, true, 13ms},      {16ms, false, 1ms},
        {0ms, true, 16ms},  {15900us, true, 100us}, {40ms, false, 1ms},
    };
    ScriptedGlScope scripted;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
    auto pacer = std::make_shared<testsupport::ScriptedPacer>();
    auto* view = new CountingGlView(kViewRect);
    std::atomic<std::size_t> frameIndex{0};
    view->onRender = [&] {
        const std::size_t i = frameIndex++;
        if (i < cases.size()) pacer->advance(cases[i].took);
        view->requestFrame();  // every cycle draws
    };
    view->setPacer(pacer);
    frame.addView(view);
    ASSERT_TRUE(view->contextReady);
    ASSERT_TRUE(eventually([&] { return pacer->sleeps().size() >= cases.size(); }));
    frame.removeView(view, true);

    const auto sleeps = pacer->sleeps();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(sleeps[i].until, cases[i].until);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(sleeps[i].length),
                  cases[i].sleep);
    }
}

TEST(OpenGLViewTeardown, DestroyingTheViewWaitsForTheRunningFrame) {
    ScriptedGlScope scripted;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
    auto* view = new CountingGlView(kViewRect);
    std::promise<void> entered;
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    std::atomic<bool> first{true};
    std::atomic<bool> frameDone{false};
    std::atomic<bool> destroyedDuringFrame{false};
    view->onRender = [&] {
        if (!first.exchange(false)) return;
        entered.set_value();
        goSignal.wait();
        frameDone = true;
    };
    scripted.gl->setCallHook([&](const std::string& call) {
        if (call == "destroy" && !frameDone.load()) destroyedDuringFrame = true;
    });
    frame.addView(view);
    entered.get_future().wait();

    // Destroyed on another thread while the frame is drawn (the frame's lock is the
    // render thread's now, so this one takes the tree apart without it).
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        frame.removeView(view, true);
        destroyed = true;
    });
    // The destruction has begun once the thread is asked to stop.
    ASSERT_TRUE(eventually([&] { return view->stopRequested.load(); }));
    EXPECT_FALSE(destroyed.load());
    go.set_value();
    destroyer.join();
    EXPECT_TRUE(frameDone.load());
    EXPECT_FALSE(destroyedDuringFrame.load());
    EXPECT_EQ(scripted.gl->liveSurfaces(), 0);
    scripted.gl->setCallHook(nullptr);
    EXPECT_EQ(scripted.gl->faults(), Calls{});
}

// A close from an event: the thread that holds the frame's lock stops the rendering. The render
// thread only tries the lock, so the join returns.
TEST(OpenGLViewTeardown, StoppingFromAThreadThatHoldsTheViewLockReturns) {
    ScriptedGlScope scripted;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
    auto* view = new CountingGlView(kViewRect);
    frame.addView(view);
    ASSERT_TRUE(eventually([&] { return view->renders.load() > 0; }));
    {
        std::lock_guard guard(frame.getViewLock());
        EXPECT_TRUE(view->stopRendering());
        EXPECT_FALSE(view->hasRenderThread());
        EXPECT_EQ(view->releases.load(), 1);
    }
    frame.removeView(view, true);
    EXPECT_EQ(scripted.gl->faults(), Calls{});
}

TEST(OpenGLViewWindow, ResizingMovesTheGlWindowToItsPositionOnlyWhileAttached) {
    ScriptedGlScope scripted;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
    auto* view = new CountingGlView(kViewRect);
    view->setViewSize(CRect(0, 0, 50, 40));
    EXPECT_EQ(scripted.gl->count("rect 0,0 50x40"), 0) << "no window before attaching";
    view->setWindowPosition(3, 4);
    view->setVerticalOffset(2.5f);
    EXPECT_EQ(view->windowX, 3);
    EXPECT_EQ(view->windowY, 4);
    EXPECT_FLOAT_EQ(view->verticalOffset, 2.5f);
    frame.addView(view);
    ASSERT_TRUE(view->contextReady);
    // The window is made at the view's rectangle, then follows windowX/windowY.
    EXPECT_EQ(scripted.gl->count("window 0 0,0 50x40"), 1);
    view->setDirty(false);
    view->setViewSize(CRect(20, 30, 220.7, 130.2), false);
    EXPECT_FALSE(view->isDirty());
    EXPECT_EQ(scripted.gl->count("rect 3,4 200x100"), 1);
    view->setViewSize(CRect(20, 30, 120, 80));
    EXPECT_TRUE(view->isDirty());
    EXPECT_EQ(scripted.gl->count("rect 3,4 100x50"), 1);
    frame.removeView(view, true);
}

TEST(OpenGLViewWindow, TheBeforeSwapHookRunsWithTheContextCurrentBeforeTheSwap) {
    ScriptedGlScope scripted;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
    std::atomic<int> hooked{0};
    std::atomic<bool> misplaced{false};
    OpenGLView* seen = nullptr;
    auto* view = new CountingGlView(kViewRect);
    view->onRender = [&] { view->requestFrame(); };  // every cycle draws
    OpenGLView::setBeforeSwapHook([&](OpenGLView& v) {
        // The view's render made the context current and swaps next.
        const Calls calls = scripted.gl->calls();
        if (calls.empty() || calls.back() != "current") misplaced = true;
        seen = &v;
        ++hooked;
    });
    frame.addView(view);
    ASSERT_TRUE(eventually([&] { return hooked.load() >= 2; }));
    frame.removeView(view, false);
    OpenGLView::setBeforeSwapHook(nullptr);
    EXPECT_FALSE(misplaced.load());
    EXPECT_EQ(seen, view);
    // renderNow draws on the calling thread, under the lock, with the context made and released.
    const int hooks = hooked.load();
    view->renderNow();  // no surface any more: nothing drawn
    EXPECT_EQ(hooked.load(), hooks);
    delete view;
    EXPECT_EQ(scripted.gl->count("swap"), hooks);
    EXPECT_EQ(scripted.gl->faults(), Calls{});
}

TEST(OpenGLViewWindow, RenderNowDrawsOnTheCallingThreadUnderTheLock) {
    ScriptedGlScope scripted;
    CFrame frame(CRect(0, 0, 300, 200), nullptr, nullptr);
    auto* view = new CountingGlView(kViewRect);
    std::atomic<bool> onThisThread{false};
    std::atomic<bool> lockFree{true};
    const auto me = std::this_thread::get_id();
    view->onRender = [&] {
        if (std::this_thread::get_id() != me) return;
        onThisThread = true;
        lockFree = testsupport::freeForOtherThreads(frame.getViewLock());
    };
    frame.addView(view);
    view->renderNow();
    EXPECT_TRUE(onThisThread.load());
    EXPECT_FALSE(lockFree.load());
    frame.removeView(view, true);
    EXPECT_EQ(scripted.gl->faults(), Calls{});
}

TEST(OpenGLViewWindow, IsAControlOfItsOwnType) {
    OpenGLView view(kViewRect, 0);
    EXPECT_TRUE(view.isTypeOf("OpenGLView"));
    EXPECT_TRUE(view.isTypeOf("CControl"));
    EXPECT_TRUE(view.isTypeOf("CView"));
    EXPECT_FALSE(view.isTypeOf("CFrame"));
    EXPECT_EQ(view.newCopy(), nullptr);
    EXPECT_TRUE(view.swapIntervalOn);
    EXPECT_EQ(view.sampleCount, 0);
    EXPECT_FALSE(view.contextReady);
    EXPECT_EQ(view.getViewSize(), kViewRect);
    EXPECT_TRUE(view.stopRendering()) << "nothing to stop";
}

// A frame with one control and a counting GL view on a scripted pacer, for the render thread's
// cases.
struct RenderThreadScene {
    ScriptedGlScope scripted;
    IdleEditor editor;
    CFrame frame{CRect(0, 0, 300, 200), nullptr, &editor};
    CControl* control = new CControl(CRect(0, 0, 10, 10));
    std::shared_ptr<testsupport::ScriptedPacer> pacer =
        std::make_shared<testsupport::ScriptedPacer>();
    CountingGlView* view = new CountingGlView(kViewRect);

    RenderThreadScene() {
        frame.addView(control);
        view->setPacer(pacer);
        frame.addView(view);
    }
};

// The render thread draws a frame only when one is owed: the first, one asked for, one after
// any change counted since the last (a view marked dirty, a control's value written), an
// exposure. Every other cycle only runs the editor's idle.
TEST(OpenGLViewRenderThread, DrawsOnlyWhenSomethingChanged) {
    RenderThreadScene scene;
    auto& [scripted, editor, frame, control, pacer, view] = scene;
    ASSERT_TRUE(view->contextReady);

    // Settled: frames stop, the idle goes on.
    const auto quiet = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(eventually([&] { return view->drawnUpTo(CView::changeCount()); }));
        const int renders = view->renders.load();
        const std::uint64_t cycles = view->idleCycles();
        ASSERT_TRUE(eventually([&] { return view->idleCycles() >= cycles + 50; }));
        EXPECT_EQ(view->renders.load(), renders) << "no change: no frame";
    };
    ASSERT_NO_FATAL_FAILURE(quiet("the first frame"));
    EXPECT_GE(view->renders.load(), 1);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a control's value set", [&] { control->setValue(control->getValue() + 0.125f); }},
        {"a view marked dirty", [&] { control->setDirty(true); }},
        {"a frame asked for", [&] { view->requestFrame(); }},
        {"an exposure", [&] { scripted.gl->expose(); }},
        {"a change from the editor's idle",
         [&] {
             editor.onIdle = [&] {
                 editor.onIdle = nullptr;
                 control->setValue(control->getValue() + 0.125f);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = view->renders.load();
        {
            std::lock_guard guard(frame.getViewLock());
            c.change();
        }
        ASSERT_TRUE(eventually([&] { return view->renders.load() > before; }));
        ASSERT_NO_FATAL_FAILURE(quiet(c.name));
        EXPECT_EQ(view->renders.load(), before + 1) << "one frame for one change";
    }
    frame.removeView(view, true);
    EXPECT_EQ(scripted.gl->faults(), Calls{});
}

// A window that cannot be seen (it or a window above it unmapped) gets no frame; the editor's
// idle runs every 10 ms; once it shows again, one frame is drawn with what changed meanwhile.
TEST(OpenGLViewRenderThread, DrawsNothingWhileHiddenButIdlesAtTheKitsPace) {
    RenderThreadScene scene;
    auto& [scripted, editor, frame, control, pacer, view] = scene;
    ASSERT_TRUE(eventually([&] { return view->drawnUpTo(CView::changeCount()); }));

    ScriptedGl::Script hidden;
    hidden.viewable = false;
    scripted.gl->setScript(hidden);
    ASSERT_TRUE(eventually([&] { return !view->isViewable(); }));
    const int renders = view->renders.load();
    const int idles = editor.idles.load();
    const std::size_t sleepsBefore = pacer->sleeps().size();
    for (int i = 0; i < 5; ++i) {
        {
            std::lock_guard guard(frame.getViewLock());
            control->setValue(control->getValue() + 0.125f);
            view->requestFrame();
        }
        scripted.gl->expose();
        const int seen = editor.idles.load();
        ASSERT_TRUE(eventually([&] { return editor.idles.load() >= seen + 3; }));
    }
    EXPECT_EQ(view->renders.load(), renders) << "hidden: nothing drawn";
    EXPECT_GE(editor.idles.load(), idles + 15);
    // Nothing drawn, so each hidden cycle sleeps until 10 ms after its start.
    const auto sleeps = pacer->sleeps();
    ASSERT_GT(sleeps.size(), sleepsBefore + 10);
    for (std::size_t i = sleepsBefore + 1; i < sleeps.size(); ++i) {
        EXPECT_TRUE(sleeps[i].until) << i;
        EXPECT_EQ(sleeps[i].length, OpenGLView::kHiddenIdlePeriod) << i;
    }

    scripted.gl->setScript(ScriptedGl::Script());
    ASSERT_TRUE(eventually([&] { return view->renders.load() > renders; }));
    ASSERT_TRUE(eventually([&] { return view->drawnUpTo(CView::changeCount()); }));
    const std::uint64_t cycles = view->idleCycles();
    ASSERT_TRUE(eventually([&] { return view->idleCycles() >= cycles + 20; }));
    EXPECT_EQ(view->renders.load(), renders + 1) << "shown again: one frame for all of it";
    frame.removeView(view, true);
    EXPECT_EQ(scripted.gl->faults(), Calls{});
}

}  // namespace
