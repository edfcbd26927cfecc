#pragma once
// The seam an OpenGL view makes its GL window and context through, one step at a time, so the
// view decides the order, the fallbacks and what counts as failure. The GLX implementation
// (GlxSurface.cpp) opens a display connection of its own; the scripted one (ScriptedGlSurface.h)
// answers from a script and records every call, for tests.
//
// A surface is used by one thread at a time: the owner serialises its calls (the view's lock).
// Destroying a surface destroys whatever it made (context, window, connection) in that order.

#include <functional>
#include <memory>
#include <string>

#include "platform/Window.h"

namespace platform {

class GlSurface {
public:
    virtual ~GlSurface() = default;

    // Opens the display; false when there is none or its GLX is older than 1.3. Reads the
    // window scale and which swap-control entry point exists.
    virtual bool open() = 0;
    // Picks a frame-buffer configuration for a window: RGBA 8/8/8, depth 24, double buffered,
    // and with sampleCount > 0 multisampled with at least that many samples. false when none
    // matches (the previous choice is then forgotten).
    virtual bool chooseConfig(int sampleCount) = 0;
    // Makes the GL window with the chosen configuration's visual as a child of parent (an X
    // window id) at rect, mapped, selecting no input (pointer and key events go to the parent).
    // false when there is no parent, no configuration or the server refuses.
    virtual bool createWindow(unsigned long parent, const WindowRect& rect) = 0;
    // A legacy (compatibility profile) context for the chosen configuration.
    virtual bool createContext() = 0;
    bool hasContext() const { return contextMade_; }

    // The context current on the calling thread with the window as drawable; false when there is
    // no context or window, or the library refuses.
    virtual bool makeCurrent() = 0;
    // No context current on the calling thread.
    virtual void releaseCurrent() = 0;
    // GL_VERSION of the current context; empty when the library answers none.
    virtual std::string glVersion() = 0;
    // GL_RENDERER of the current context; empty when the library answers none.
    virtual std::string glRenderer() = 0;
    // glEnable(GL_MULTISAMPLE) on the current context.
    virtual void enableMultisample() = 0;
    // Whether a swap interval can be set (GLX_EXT_swap_control or GLX_MESA_swap_control listed).
    virtual bool hasSwapControl() const = 0;
    // Sets the swap interval of the current context's window, when hasSwapControl.
    virtual void setSwapInterval(int interval) = 0;
    virtual void swapBuffers() = 0;
    // Moves and resizes the GL window inside its parent (sizes below 1 become 1).
    virtual void setWindowRect(const WindowRect& rect) = 0;
    // Device pixels per layout unit the display asks for: Xft.dpi / 96, 1 when unset (X11); the
    // window's monitor DPI / 96 where the window is DPI aware, else 1 (Windows). Asked on the
    // render thread.
    virtual double windowScale() const = 0;
    // The system DPI's factor where the calling (render) thread is per-monitor DPI aware and the
    // window is not, which the system then scales itself; 1 otherwise, and on X11.
    virtual double baseScale() const { return 1.0; }

    // What the GL window went through since the last call, read without waiting.
    struct WindowState {
        // Its picture was lost (an exposure, or it was shown again): the next frame is owed.
        bool exposed = false;
        // It can be seen: it and every window above it are mapped.
        bool viewable = true;
    };
    // The base: never exposed, always viewable.
    virtual WindowState pollWindowState() { return {}; }

protected:
    bool contextMade_ = false;
};

// Makes the surfaces of OpenGL views. The default makes the system's (createSystemGlSurface:
// GLX on Linux, WGL on Windows); tests set their own. An empty function restores the default.
using GlSurfaceFactory = std::function<std::unique_ptr<GlSurface>()>;
void setGlSurfaceFactory(GlSurfaceFactory factory);
std::unique_ptr<GlSurface> createGlSurface();
std::unique_ptr<GlSurface> createGlxSurface();  // Linux
std::unique_ptr<GlSurface> createWglSurface();  // Windows
std::unique_ptr<GlSurface> createSystemGlSurface();

// -- pieces of the GLX surface that need no display -------------------------------------------

// Whether name is one of the space-separated words of list (null: none), whole words only.
bool extensionListed(const char* list, const char* name);
// Xft.dpi / 96 read from an X resource-manager string (null or no usable value: 1).
double windowScaleFromResources(const char* resources);
// Whether a GL_VERSION string names version 2 or later (null or not starting with a digit: no).
bool glVersionAtLeast2(const char* version);

// Whether a GL_RENDERER string names one of Mesa's software rasterisers (llvmpipe, softpipe,
// swrast), in any case. Null: no.
bool isSoftwareRasteriser(const char* renderer);

// Whether an OpenGL view draws through a context of this renderer. A software rasteriser draws
// the editor many times slower than the kit's software frame does, so its context is refused
// (and the editor falls back to that frame) unless allowed: by QV_GL_ALLOW_SOFTWARE_RASTERISER=1
// in the environment, which the tests of the OpenGL path set so that it stays tested on Mesa's
// software GL, or by the policy a test in the process sets.
bool glRendererAccepted(const char* renderer);
enum class SoftwareRasteriserPolicy { FromEnvironment, Refuse, Allow };
void setSoftwareRasteriserPolicy(SoftwareRasteriserPolicy policy);

}  // namespace platform
