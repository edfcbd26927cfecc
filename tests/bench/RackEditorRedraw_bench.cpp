// One full redraw of the rack editor in a window on the display, on both drawing paths: the kit's
// software frame (the whole tree into the back buffer and the picture sent to the X server) and
// the OpenGL frame (the whole tree through GL and the buffer swap, on the calling thread with the
// render thread stopped). The OpenGL case takes the display's GL whatever renderer it has (Mesa's
// software rasteriser under Xvfb included). Skipped without a display.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "BenchEnvironment.h"
#include "core/GlobalPreferences.h"
#include "editor/CGLContext.h"
#include "editor/OGLFrame.h"
#include "editor/OpenGLView.h"
#include "framework/QorEd.h"
#include "kit/gui/CFrame.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "rack/Plug.h"
#include "rack/pages/PlugEd.h"

namespace {

void BM_RackEditorFullRedraw(benchmark::State& state) {
    const bool openGL = state.range(0) != 0;
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display ($DISPLAY)");
        return;
    }
    benchsupport::BenchEnvironment environment("rackredraw");
    GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue,
                                             openGL ? "false" : "true");
    if (openGL) setenv("QV_GL_ALLOW_SOFTWARE_RASTERISER", "1", 1);
    platform::TestClock clock(1000000);
    platform::setClockForTesting(&clock);
    {
        auto connection = platform::openWindowConnection();
        platform::WindowOptions options;
        options.rect = {0, 0, 1184, 940};
        options.title = "rack editor redraw";
        auto host = connection ? connection->createWindow(options) : nullptr;
        if (!host) {
            state.SkipWithError("no window");
        } else {
            host->show();
            connection->flush();
            platform::EventLoop loop;
            platform::WindowParent parent;
            parent.window = host->id();
            parent.loop = &loop;
            tobrace::Plug plug(&benchsupport::hostCallback);
            auto* editor = dynamic_cast<tobrace::PlugEd*>(plug.getPlugEd());
            editor->open(&parent);
            clock.advance(34);
            editor->idle();
            CFrame* frame = editor->getFrame();
            auto* glFrame = dynamic_cast<OGLFrame*>(frame);
            OGLRender* render = glFrame ? glFrame->getRenderView() : nullptr;
            if (openGL && !render) {
                state.SkipWithError("no OpenGL frame");
            } else if (!openGL && glFrame) {
                state.SkipWithError("an OpenGL frame where the software one was asked for");
            } else {
                if (render) {
                    // The render thread's idle cycles finish the layout: a few frames, then
                    // the frames are drawn here.
                    std::atomic<int> swaps{0};
                    OpenGLView::setBeforeSwapHook([&swaps](OpenGLView&) { ++swaps; });
                    const auto deadline =
                        std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (swaps.load() < 10 && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    render->stopThread();
                    OpenGLView::setBeforeSwapHook({});
                }
                // The same picture on both paths: the editor settled.
                for (int i = 0; i < 20; ++i) {
                    clock.advance(34);
                    editor->idle();
                }
                const std::uint64_t callsBefore = glDrawCallCount();
                for (auto _ : state) {
                    if (render) {
                        render->renderNow();
                    } else {
                        frame->invalid();
                        frame->idle();
                    }
                }
                // GL draw calls a frame takes (the render thread is stopped: all are ours).
                if (render && state.iterations() > 0)
                    state.counters["draw_calls"] =
                        double(glDrawCallCount() - callsBefore) / double(state.iterations());
            }
            editor->close();
        }
    }
    platform::setClockForTesting(nullptr);
    unsetenv("QV_GL_ALLOW_SOFTWARE_RASTERISER");
}
BENCHMARK(BM_RackEditorFullRedraw)
    ->ArgName("opengl")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
