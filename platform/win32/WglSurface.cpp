// The GL surface on WGL. open() makes a hidden probe window with a basic pixel format and a
// legacy context, through which it finds the pixel-format and swap-control entry points and
// refuses OpenGL 1.x; chooseConfig asks the driver for the editor's format (multisampled when
// asked); createWindow makes the child window over the view (disabled and transparent to the
// pointer, so input goes to the frame's window below), sets the format on it and lets the probe
// go. DPI: a window's scale is its monitor's DPI where the process (or the window) is DPI aware,
// and a per-monitor-aware render thread drawing for a window that is not takes the system DPI
// as its base scale.

#include <GL/gl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/GlSurface.h"

namespace platform {

namespace {

// WGL_ARB_pixel_format and WGL_ARB_multisample names (not in the system's GL 1.1 headers).
constexpr int kWglDrawToWindow = 0x2001;
constexpr int kWglAcceleration = 0x2003;
constexpr int kWglSupportOpenGL = 0x2010;
constexpr int kWglDoubleBuffer = 0x2011;
constexpr int kWglPixelType = 0x2013;
constexpr int kWglColorBits = 0x2014;
constexpr int kWglDepthBits = 0x2022;
constexpr int kWglFullAcceleration = 0x2027;
constexpr int kWglTypeRgba = 0x202B;
constexpr int kWglSampleBuffers = 0x2041;
constexpr int kWglSamples = 0x2042;
constexpr GLenum kGlMultisample = 0x809D;

using ChoosePixelFormatArb = BOOL(WINAPI*)(HDC, const int*, const FLOAT*, UINT, int*, UINT*);
using SwapIntervalExt = BOOL(WINAPI*)(int);

constexpr const wchar_t* kClassName = L"QorvaneOpenGLView";
constexpr const wchar_t* kTitle = L"OpenGLView";

HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// ---- DPI -----------------------------------------------------------------------------------

// The DPI functions of the running system, from the modules already loaded (never loading
// one): each null where the system has none.
struct DpiFunctions {
    using SetProcessAwareness = HRESULT(WINAPI*)(int);
    using GetProcessAwareness = HRESULT(WINAPI*)(HANDLE, int*);
    using GetWindowContext = HANDLE(WINAPI*)(HWND);
    using GetThreadContext = HANDLE(WINAPI*)();
    using AwarenessOf = int(WINAPI*)(HANDLE);
    using DpiForWindow = UINT(WINAPI*)(HWND);
    SetProcessAwareness setProcessDpiAwareness = nullptr;
    GetProcessAwareness getProcessDpiAwareness = nullptr;
    GetWindowContext getWindowDpiAwarenessContext = nullptr;
    GetThreadContext getThreadDpiAwarenessContext = nullptr;
    AwarenessOf getAwarenessFromDpiAwarenessContext = nullptr;
    DpiForWindow getDpiForWindow = nullptr;
    int processAwareness = 0;
};

template <typename F>
F entry(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

const DpiFunctions& dpiFunctions() {
    static const DpiFunctions functions = [] {
        DpiFunctions f;
        const HMODULE shcore = GetModuleHandleW(L"Shcore.dll");
        const HMODULE user = GetModuleHandleW(L"user32.dll");
        f.getProcessDpiAwareness =
            entry<DpiFunctions::GetProcessAwareness>(shcore, "GetProcessDpiAwareness");
        f.setProcessDpiAwareness =
            entry<DpiFunctions::SetProcessAwareness>(shcore, "SetProcessDpiAwareness");
        f.getDpiForWindow = entry<DpiFunctions::DpiForWindow>(user, "GetDpiForWindow");
        f.getWindowDpiAwarenessContext =
            entry<DpiFunctions::GetWindowContext>(user, "GetWindowDpiAwarenessContext");
        f.getThreadDpiAwarenessContext =
            entry<DpiFunctions::GetThreadContext>(user, "GetThreadDpiAwarenessContext");
        f.getAwarenessFromDpiAwarenessContext =
            entry<DpiFunctions::AwarenessOf>(user, "GetAwarenessFromDpiAwarenessContext");
        if (f.getProcessDpiAwareness) {
            int awareness = 0;
            if (SUCCEEDED(f.getProcessDpiAwareness(nullptr, &awareness)))
                f.processAwareness = awareness;
        }
        return f;
    }();
    return functions;
}

// 0 unaware, 1 system aware, 2 per-monitor aware.
int windowAwareness(HWND window) {
    const DpiFunctions& f = dpiFunctions();
    if (window && f.getWindowDpiAwarenessContext && f.getAwarenessFromDpiAwarenessContext)
        return f.getAwarenessFromDpiAwarenessContext(f.getWindowDpiAwarenessContext(window));
    return f.processAwareness;
}

int threadAwareness() {
    const DpiFunctions& f = dpiFunctions();
    if (f.getThreadDpiAwarenessContext && f.getAwarenessFromDpiAwarenessContext)
        return f.getAwarenessFromDpiAwarenessContext(f.getThreadDpiAwarenessContext());
    return f.processAwareness;
}

double windowDpiScale(HWND window) {
    const DpiFunctions& f = dpiFunctions();
    if (!f.getDpiForWindow || window == nullptr) return 1.0;
    const int awareness = windowAwareness(window);
    if (awareness != 1 && awareness != 2) return 1.0;
    const UINT dpi = f.getDpiForWindow(window);
    return dpi > 0 ? double(dpi) / 96.0 : 1.0;
}

// A per-monitor-aware window in a process that is not: the process becomes per-monitor aware.
void ensurePerMonitorDpiAwareness(HWND window) {
    const DpiFunctions& f = dpiFunctions();
    if (!window || !f.setProcessDpiAwareness || !f.getProcessDpiAwareness) return;
    int process = 0;
    if (FAILED(f.getProcessDpiAwareness(nullptr, &process))) return;
    if (windowAwareness(window) == 2 && process != 2) f.setProcessDpiAwareness(2);
}

// ---- The window class ----------------------------------------------------------------------

std::mutex gClassLock;
int gClassUsers = 0;

bool acquireClass();
void releaseClass() {
    std::lock_guard guard(gClassLock);
    if (--gClassUsers == 0) UnregisterClassW(kClassName, thisModule());
}

LRESULT CALLBACK glWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class WglSurface final : public GlSurface {
public:
    WglSurface() = default;
    WglSurface(const WglSurface&) = delete;
    WglSurface& operator=(const WglSurface&) = delete;

    ~WglSurface() override {
        destroyContext();
        destroyWindow(window_, dc_);
        destroyProbe();
        if (classHeld_) releaseClass();
    }

    bool open() override {
        if (classHeld_) return false;
        if (!acquireClass()) return false;
        classHeld_ = true;
        probe_ = CreateWindowExW(0, kClassName, kTitle, WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 1,
                                 1, nullptr, nullptr, thisModule(), nullptr);
        probeDc_ = probe_ ? GetDC(probe_) : nullptr;
        if (!probeDc_) return false;
        PIXELFORMATDESCRIPTOR basic{};
        basic.nSize = sizeof basic;
        basic.nVersion = 1;
        basic.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        basic.iPixelType = PFD_TYPE_RGBA;
        basic.cColorBits = 32;
        const int format = ChoosePixelFormat(probeDc_, &basic);
        if (format == 0 || !SetPixelFormat(probeDc_, format, &basic)) return false;
        probeContext_ = wglCreateContext(probeDc_);
        if (!probeContext_ || !wglMakeCurrent(probeDc_, probeContext_)) return false;
        choose_ = reinterpret_cast<ChoosePixelFormatArb>(
            reinterpret_cast<void*>(wglGetProcAddress("wglChoosePixelFormatARB")));
        swap_ = reinterpret_cast<SwapIntervalExt>(
            reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // OpenGL 1.x cannot draw the frame; without the pixel-format entry point no format
        // with depth and double buffering can be asked for.
        return glVersionAtLeast2(version) && choose_ != nullptr;
    }

    bool chooseConfig(int sampleCount) override {
        format_ = 0;
        if (!choose_ || !probeDc_ || !probeContext_) return false;
        std::vector<int> attributes = {kWglSupportOpenGL, 1,
                                       kWglDrawToWindow,  1,
                                       kWglAcceleration,  kWglFullAcceleration,
                                       kWglColorBits,     24,
                                       kWglDepthBits,     24,
                                       kWglDoubleBuffer,  1,
                                       kWglPixelType,     kWglTypeRgba};
        if (sampleCount > 0)
            attributes.insert(attributes.end(), {kWglSampleBuffers, 1, kWglSamples, sampleCount});
        attributes.push_back(0);
        // The probe's context is current on this thread: the entry point is that context's.
        wglMakeCurrent(probeDc_, probeContext_);
        int format = 0;
        UINT count = 0;
        if (!choose_(probeDc_, attributes.data(), nullptr, 1, &format, &count) || count == 0)
            return false;
        format_ = format;
        return true;
    }

    bool createWindow(unsigned long parent, const WindowRect& rect) override {
        if (format_ == 0 || parent == 0 || window_ != nullptr) return false;
        const HWND parentWindow =
            reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(parent)));
        if (!IsWindow(parentWindow)) return false;
        window_ = CreateWindowExW(0, kClassName, kTitle, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                  rect.x, rect.y, std::max(1, rect.width), std::max(1, rect.height),
                                  parentWindow, nullptr, thisModule(), nullptr);
        if (!window_) return false;
        // Input goes to the frame's window below.
        EnableWindow(window_, FALSE);
        SetWindowLongPtrW(window_, GWLP_USERDATA, LONG_PTR(&state_));
        dc_ = GetDC(window_);
        ensurePerMonitorDpiAwareness(window_);
        PIXELFORMATDESCRIPTOR described{};
        const bool set = dc_ && DescribePixelFormat(dc_, format_, sizeof described, &described) &&
                         SetPixelFormat(dc_, format_, &described);
        // The probe has done its work.
        destroyProbe();
        if (!set) {
            destroyWindow(window_, dc_);
            return false;
        }
        return true;
    }

    bool createContext() override {
        if (!dc_ || context_) return false;
        context_ = wglCreateContext(dc_);
        contextMade_ = context_ != nullptr;
        return contextMade_;
    }

    bool makeCurrent() override {
        if (!context_ || !dc_) return false;
        return wglMakeCurrent(dc_, context_) != FALSE;
    }

    void releaseCurrent() override { wglMakeCurrent(nullptr, nullptr); }

    std::string glVersion() override {
        const GLubyte* version = glGetString(GL_VERSION);
        return version ? reinterpret_cast<const char*>(version) : "";
    }

    std::string glRenderer() override {
        const GLubyte* renderer = glGetString(GL_RENDERER);
        return renderer ? reinterpret_cast<const char*>(renderer) : "";
    }

    void enableMultisample() override { glEnable(kGlMultisample); }

    bool hasSwapControl() const override { return swap_ != nullptr; }

    void setSwapInterval(int interval) override {
        if (swap_) swap_(interval);
    }

    void swapBuffers() override {
        if (dc_) SwapBuffers(dc_);
    }

    void setWindowRect(const WindowRect& rect) override {
        if (!window_) return;
        SetWindowPos(window_, nullptr, rect.x, rect.y, std::max(1, rect.width),
                     std::max(1, rect.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }

    double windowScale() const override {
        // Called on the render thread as it starts: the awareness is that thread's too.
        ensurePerMonitorDpiAwareness(window_);
        return windowDpiScale(window_);
    }

    double baseScale() const override {
        if (!window_) return 1.0;
        ensurePerMonitorDpiAwareness(window_);
        if (threadAwareness() != 2 || windowAwareness(window_) == 2) return 1.0;
        HDC screen = GetDC(nullptr);
        if (!screen) return 1.0;
        const double scale =
            double(GetDeviceCaps(screen, LOGPIXELSX) + GetDeviceCaps(screen, LOGPIXELSY)) * 0.5 /
            96.0;
        ReleaseDC(nullptr, screen);
        return scale > 0.0 ? scale : 1.0;
    }

    WindowState pollWindowState() override {
        WindowState state;
        if (!window_) {
            state.viewable = false;
            return state;
        }
        state.exposed = state_.exposed.exchange(false);
        const HWND root = GetAncestor(window_, GA_ROOT);
        const bool now = IsWindowVisible(window_) && !(root && IsIconic(root));
        // Shown again: what was drawn before is gone.
        if (now && !viewable_) state.exposed = true;
        viewable_ = now;
        state.viewable = now;
        return state;
    }

    // What the window procedure tells the render thread.
    struct Shared {
        std::atomic<bool> exposed{false};
    };

private:
    void destroyContext() {
        if (!context_) return;
        if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
        context_ = nullptr;
    }

    static void destroyWindow(HWND& window, HDC& dc) {
        if (dc && window) ReleaseDC(window, dc);
        dc = nullptr;
        if (!window) return;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Only the thread that made a window may destroy it; another asks that one to.
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
            DestroyWindow(window);
        else
            PostMessageW(window, WM_CLOSE, 0, 0);
        window = nullptr;
    }

    void destroyProbe() {
        if (probeContext_) {
            if (wglGetCurrentContext() == probeContext_) wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(probeContext_);
            probeContext_ = nullptr;
        }
        destroyWindow(probe_, probeDc_);
    }

    bool classHeld_ = false;
    HWND probe_ = nullptr;
    HDC probeDc_ = nullptr;
    HGLRC probeContext_ = nullptr;
    ChoosePixelFormatArb choose_ = nullptr;
    SwapIntervalExt swap_ = nullptr;
    int format_ = 0;
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC context_ = nullptr;
    Shared state_;
    bool viewable_ = true;
};

LRESULT CALLBACK glWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            // The render thread draws the picture again; the system needs only to hear it is
            // taken care of.
            ValidateRect(window, nullptr);
            if (auto* state =
                    reinterpret_cast<WglSurface::Shared*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                state->exposed.store(true);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST:
            // The pointer's events belong to the frame's window below.
            return HTTRANSPARENT;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool acquireClass() {
    std::lock_guard guard(gClassLock);
    if (gClassUsers == 0) {
        WNDCLASSEXW kind{};
        kind.cbSize = sizeof kind;
        kind.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
        kind.lpfnWndProc = glWindowProcedure;
        kind.hInstance = thisModule();
        kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        kind.lpszClassName = kClassName;
        if (!RegisterClassExW(&kind) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    ++gClassUsers;
    return true;
}

}  // namespace

std::unique_ptr<GlSurface> createWglSurface() {
    return std::make_unique<WglSurface>();
}

std::unique_ptr<GlSurface> createSystemGlSurface() {
    return createWglSurface();
}

}  // namespace platform
