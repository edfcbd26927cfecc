#pragma once
// What the editor view needs of the system it runs on: the platform type of the host's window it
// takes, and the loop of the host's UI thread on which the editor's frame and the instance timer
// run. Each system's answer is in this folder's linux/ and win32/.

#include <cstdint>
#include <memory>

#include "kit/vst3/Gui.h"
#include "platform/RunLoop.h"

namespace Steinberg::Vst {

// "X11EmbedWindowID" on Linux, "HWND" on Windows.
FIDString viewPlatformType();

// The UI thread's loop for a view being attached on that thread. Linux: the host's run loop,
// which comes with its plug frame (null when the host gives none). Windows: window timers on a
// message-only window of the calling thread, dispatched by the host's own message loop.
std::unique_ptr<platform::RunLoop> makeViewLoop(IPlugFrame* plugFrame);

// The window of the view's own that the editor opens in while the view is attached: the one
// child the host's window gets for the whole attachment, whatever the editor does inside it.
class ViewEmbedding {
public:
    virtual ~ViewEmbedding() = default;
    // The window's id, the editor's parent.
    virtual std::uintptr_t window() const = 0;
    // The size the host is asked for (pixels).
    virtual void setSize(int width, int height) = 0;
};

// Linux: a window inside the host's window `parent`, width x height pixels, on a display
// connection of the view's own that the UI thread's loop (when there is one) reads. An X
// embedder such as GTK's socket takes the first child window of its window as the plug-in's
// and, when that window is destroyed, gives up the embedding and destroys itself: the editor's
// frames (an OpenGL frame replaced by a kit-drawn one, a frame reopened) must come and go inside
// a window that stays, and a window id the server hands out again to a later connection must
// never be the one the embedder watches. Null when it cannot be made (no display, the host's
// window is gone); the editor then opens in the host's window itself. Windows: always null.
std::unique_ptr<ViewEmbedding> embedInHostWindow(std::uintptr_t parent, int width, int height,
                                                 platform::RunLoop* loop);

}  // namespace Steinberg::Vst
