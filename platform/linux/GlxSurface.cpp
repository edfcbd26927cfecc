// The GL surface on GLX: a display connection of the surface's own, a frame-buffer
// configuration, a child window with that configuration's visual and a legacy context.

#include "platform/GlSurface.h"
#include "platform/linux/X11Errors.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/gl.h>
#include <GL/glx.h>
// clang-format on

#include <algorithm>
#include <vector>

namespace platform {

namespace {

using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned int);

// The calls build on each other: open connects, chooseConfig picks the configuration and visual,
// createWindow and createContext both use that choice, and makeCurrent needs the results of both.
// Each step checks the fields the earlier ones fill and returns false when they are absent. Once
// broken_ is set, the methods that would talk to the server do nothing or report failure. The ids
// and handles double as state: zero or null means not created, which lets the destroy helpers run
// on a half-built surface.
class GlxSurface final : public GlSurface {
public:
    GlxSurface() = default;
    GlxSurface(const GlxSurface&) = delete;
    GlxSurface& operator=(const GlxSurface&) = delete;

    ~GlxSurface() override {
        if (display_ == nullptr) return;
        // On a broken connection the server-side objects are not destroyed by request; only the
        // client-side memory and the connection itself are released.
        if (!broken_) {
            // The parent may be gone already, and our window with it: errors here are expected.
            ErrorTrap trap(display_);
            destroyContext();
            destroyWindow();
        }
        forgetConfig();
        // Every answer is in (the trap synced): errors cannot arrive after the handler forgot us.
        unregisterDisplay(display_);
        XCloseDisplay(display_);
    }

    bool open() override {
        // One connection per object. When a later check in open fails, display_ stays set, so a
        // second open is refused too and the destructor closes the connection.
        if (display_ != nullptr) return false;
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return false;
        registerDisplay(display_);
        // Xlib's default exit handler ends the process when the connection is lost. This one only
        // marks the surface broken, so the host program survives.
        XSetIOErrorExitHandler(display_, &GlxSurface::onServerGone, this);
        screen_ = DefaultScreen(display_);
        int errorBase = 0;
        int eventBase = 0;
        int major = 0;
        int minor = 0;
        // Frame-buffer configurations, glXCreateWindow and glXMakeContextCurrent arrived with GLX
        // 1.3, so 1.2 is refused while 1.4 passes.
        if (!glXQueryExtension(display_, &errorBase, &eventBase) ||
            !glXQueryVersion(display_, &major, &minor) || major < 1 || (major == 1 && minor < 3))
            return false;
        // glXGetProcAddress answers a stub for any name: only a listed extension counts.
        const char* extensions = glXQueryExtensionsString(display_, screen_);
        // The EXT form is preferred and sets the interval for a given drawable; the MESA form
        // takes no drawable and acts on the current context. At most one pointer gets filled.
        if (extensionListed(extensions, "GLX_EXT_swap_control")) {
            swapExt_ = reinterpret_cast<SwapIntervalExt>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        } else if (extensionListed(extensions, "GLX_MESA_swap_control")) {
            swapMesa_ = reinterpret_cast<SwapIntervalMesa>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        }
        scale_ = windowScaleFromResources(XResourceManagerString(display_));
        return true;
    }

    bool chooseConfig(int sampleCount) override {
        // Dropping the earlier choice first lets the method be called again, for instance with
        // fewer samples, without leaking the visual. The loop below also relies on visual_
        // starting out null.
        forgetConfig();
        if (display_ == nullptr || broken_) return false;
        std::vector<int> attributes = {GLX_X_RENDERABLE,  True,
                                       GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                       GLX_RENDER_TYPE,   GLX_RGBA_BIT,
                                       GLX_RED_SIZE,      8,
                                       GLX_GREEN_SIZE,    8,
                                       GLX_BLUE_SIZE,     8,
                                       GLX_DEPTH_SIZE,    24,
                                       GLX_DOUBLEBUFFER,  True};
        if (sampleCount > 0) {
            // GLX treats these as minimums: a sampleCount of 4 may pick a configuration with more
            // samples. With 0 nothing is asked about multisampling.
            attributes.insert(attributes.end(), {GLX_SAMPLE_BUFFERS, 1, GLX_SAMPLES, sampleCount});
        }
        // GLX reads pairs until None, so this has to come after the optional multisample entries.
        attributes.push_back(None);
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display_, screen_, attributes.data(), &count);
        // The best match that has an X visual (a window needs one).
        for (int i = 0; configs != nullptr && i < count && visual_ == nullptr; ++i) {
            if (XVisualInfo* visual = glXGetVisualFromFBConfig(display_, configs[i])) {
                config_ = configs[i];
                visual_ = visual;
            }
        }
        // Frees only the array; the configuration handle kept in config_ stays usable without it.
        if (configs) XFree(configs);
        return visual_ != nullptr;
    }

    bool createWindow(unsigned long parent, const WindowRect& rect) override {
        if (display_ == nullptr || broken_ || visual_ == nullptr || parent == 0 || window_ != 0)
            return false;
        ErrorTrap trap(display_);
        // The chosen visual may differ from the parent's. A window cannot then inherit the
        // parent's colormap or border, so both are given explicitly; otherwise the server answers
        // with BadMatch.
        colormap_ = XCreateColormap(display_, RootWindow(display_, visual_->screen),
                                    visual_->visual, AllocNone);
        XSetWindowAttributes attributes{};
        attributes.colormap = colormap_;
        attributes.border_pixel = 0;
        // With no background the server paints nothing on exposure, which avoids a flash before
        // the next frame.
        attributes.background_pixmap = None;
        // Input goes to the parent; the window only hears of its exposures and its own mapping.
        attributes.event_mask = ExposureMask | StructureNotifyMask;
        // X rejects a window of zero width or height, so a 0 by 0 rectangle becomes 1 by 1.
        window_ = XCreateWindow(
            display_, parent, rect.x, rect.y, static_cast<unsigned>(std::max(1, rect.width)),
            static_cast<unsigned>(std::max(1, rect.height)), 0, visual_->depth, InputOutput,
            visual_->visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
        XMapWindow(display_, window_);
        glxWindow_ = glXCreateWindow(display_, config_, window_, nullptr);
        // Xlib hands out ids before the server has judged the request, so a nonzero id proves
        // nothing; the trap tells whether one of the requests was refused.
        if (trap.failed() || glxWindow_ == 0) {
            // Also resets the ids to zero, so that createWindow may be tried again.
            destroyWindow();
            return false;
        }
        // Watching comes before asking: a change that falls between the two still arrives as an
        // event and makes the next poll ask again.
        watchAncestors();
        viewable_ = queryViewable();
        return true;
    }

    bool createContext() override {
        if (display_ == nullptr || broken_ || config_ == nullptr || context_ != nullptr)
            return false;
        ErrorTrap trap(display_);
        context_ = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True);
        // A context handle can exist on the client side even though the server refused it, so it
        // is destroyed here and not kept.
        if (trap.failed() && context_ != nullptr) {
            glXDestroyContext(display_, context_);
            context_ = nullptr;
        }
        contextMade_ = context_ != nullptr;
        return contextMade_;
    }

    bool makeCurrent() override {
        if (context_ == nullptr || glxWindow_ == 0 || broken_) return false;
        return glXMakeContextCurrent(display_, glxWindow_, glxWindow_, context_) == True;
    }

    void releaseCurrent() override {
        if (display_ == nullptr || broken_) return;
        // Releases whatever context is current on the calling thread, without comparing it with
        // context_.
        glXMakeContextCurrent(display_, None, None, nullptr);
    }

    std::string glVersion() override {
        // glGetString returns null when no context is current, which becomes an empty string here.
        const GLubyte* version = glGetString(GL_VERSION);
        return version ? reinterpret_cast<const char*>(version) : "";
    }

    std::string glRenderer() override {
        const GLubyte* renderer = glGetString(GL_RENDERER);
        return renderer ? reinterpret_cast<const char*>(renderer) : "";
    }

    void enableMultisample() override { glEnable(GL_MULTISAMPLE); }

    bool hasSwapControl() const override { return swapExt_ != nullptr || swapMesa_ != nullptr; }

    void setSwapInterval(int interval) override {
        if (broken_) return;
        // Since open sets only one of the pointers, the MESA branch is no fallback for a missing
        // window: with EXT and no window yet, the call does nothing.
        if (swapExt_ != nullptr && glxWindow_ != 0) {
            swapExt_(display_, glxWindow_, interval);
        } else if (swapMesa_ != nullptr) {
            swapMesa_(static_cast<unsigned>(interval));
        }
    }

    void swapBuffers() override {
        if (glxWindow_ != 0 && !broken_) glXSwapBuffers(display_, glxWindow_);
    }

    void setWindowRect(const WindowRect& rect) override {
        if (window_ == 0 || broken_) return;
        XMoveResizeWindow(display_, window_, rect.x, rect.y,
                          static_cast<unsigned>(std::max(1, rect.width)),
                          static_cast<unsigned>(std::max(1, rect.height)));
        // Nothing here waits for a reply, so without the flush the request could sit in Xlib's
        // buffer until a later call sends it.
        XFlush(display_);
    }

    double windowScale() const override { return scale_; }

    WindowState pollWindowState() override {
        WindowState state;
        if (display_ == nullptr || broken_ || window_ == 0) {
            state.viewable = false;
            return state;
        }
        bool recheck = false;
        bool rewatch = false;
        // Only what is already queued or on the socket: no round trip while nothing happens.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            switch (event.type) {
                case Expose:
                    if (event.xexpose.window == window_) state.exposed = true;
                    break;
                case MapNotify:
                // Not filtered by window, because an ancestor's mapping matters as much as our
                // own. The event only triggers a fresh query; the new state is not deduced from
                // it.
                case UnmapNotify:
                case DestroyNotify:
                    recheck = true;
                    break;
                // The chain of parents has changed, so the list of watched windows is stale as
                // well.
                case ReparentNotify:
                    recheck = true;
                    rewatch = true;
                    break;
                default:
                    break;
            }
        }
        if (rewatch) watchAncestors();
        if (recheck) {
            const bool now = queryViewable();
            // Shown again: what was drawn before is gone.
            if (now && !viewable_) state.exposed = true;
            // Remembered between polls, so a quiet poll answers from the last query. If a hidden
            // ancestor is mapped again, viewable_ goes from false to true and exposed is reported
            // even without an Expose event.
            viewable_ = now;
        }
        state.viewable = viewable_;
        return state;
    }

private:
    // The windows above ours (up to, not including, the root) report their mapping, unmapping
    // and reparenting to this connection: a host hides its plug-in's window by unmapping one of
    // them, which tells our window nothing.
    void watchAncestors() {
        // Windows of the old chain may have been destroyed by their owners, so errors from
        // deselecting them are expected.
        ErrorTrap trap(display_);
        for (::Window w : ancestors_) XSelectInput(display_, w, NoEventMask);
        ancestors_.clear();
        ::Window current = window_;
        // Bounds the climb, which costs one round trip for each level.
        for (int depth = 0; depth < 64; ++depth) {
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, current, &root, &parent, &children, &count)) break;
            // Only the parent is wanted, but Xlib allocates the list of children too and leaves
            // freeing it to the caller.
            if (children) XFree(children);
            if (parent == 0 || parent == root) break;
            // Event masks are kept per client, so this does not disturb what the host has selected
            // on its own windows.
            XSelectInput(display_, parent, StructureNotifyMask);
            ancestors_.push_back(parent);
            current = parent;
        }
    }

    bool queryViewable() {
        ErrorTrap trap(display_);
        XWindowAttributes attributes{};
        const bool known = XGetWindowAttributes(display_, window_, &attributes) != 0;
        // IsViewable holds only when the window and all its ancestors are mapped. A window that no
        // longer exists counts as not viewable.
        return known && !trap.failed() && attributes.map_state == IsViewable;
    }

    void destroyContext() {
        if (context_ == nullptr) return;
        // GLX defers the destruction of a context that is still current, so it is released first
        // if this thread holds it.
        if (glXGetCurrentContext() == context_)
            glXMakeContextCurrent(display_, None, None, nullptr);
        glXDestroyContext(display_, context_);
        context_ = nullptr;
    }

    // Callers hold an ErrorTrap, since any of these windows may be gone already. The GLX window
    // goes before the X window it was made from, and each id is cleared so that a second call does
    // nothing.
    void destroyWindow() {
        // Other clients' windows: they stop reporting to this connection.
        for (::Window w : ancestors_) XSelectInput(display_, w, NoEventMask);
        ancestors_.clear();
        if (glxWindow_ != 0) glXDestroyWindow(display_, glxWindow_);
        glxWindow_ = 0;
        if (window_ != 0) XDestroyWindow(display_, window_);
        window_ = 0;
        if (colormap_ != 0) XFreeColormap(display_, colormap_);
        colormap_ = 0;
    }

    void forgetConfig() {
        // The visual is an Xlib allocation owned by this object; config_ is just a handle and is
        // not freed.
        if (visual_ != nullptr) XFree(visual_);
        visual_ = nullptr;
        config_ = nullptr;
    }

    // The server went away: nothing more is sent on this connection.
    static void onServerGone(Display* /*display*/, void* self) {
        static_cast<GlxSurface*>(self)->broken_ = true;
    }

    Display* display_ = nullptr;
    int screen_ = 0;
    // Set once by onServerGone and not reset afterwards.
    bool broken_ = false;
    GLXFBConfig config_ = nullptr;
    XVisualInfo* visual_ = nullptr;
    Colormap colormap_ = 0;
    ::Window window_ = 0;
    GLXWindow glxWindow_ = 0;
    GLXContext context_ = nullptr;
    SwapIntervalExt swapExt_ = nullptr;
    SwapIntervalMesa swapMesa_ = nullptr;
    double scale_ = 1.0;
    std::vector<::Window> ancestors_;
    bool viewable_ = true;
};

}  // namespace

std::unique_ptr<GlSurface> createGlxSurface() {
    return std::make_unique<GlxSurface>();
}

std::unique_ptr<GlSurface> createSystemGlSurface() {
    return createGlxSurface();
}

}  // namespace platform
