#pragma once
// What the editor view needs of the system it runs on: the platform type of the host's window it
// takes, and the loop of the host's UI thread on which the editor's frame and the instance timer
// run. Each system's answer is in this folder's linux/ and win32/.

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

}  // namespace Steinberg::Vst
