/*
 * Builds an OpenGL drawing target in steps, from X display to current context, and turns its back
 * buffer into a picture that can be written as PNG. Each step that fails stores a reason and
 * returns, and that text alone makes the object unusable, so drawing, reading and error queries
 * then do no GL work. Resources are stored as they are made, which lets the destructor free a
 * half-built set. Drawing held back elsewhere is flushed before a frame starts, before pixels are
 * read and before errors are queried.
 */
#include "support/GlTestContext.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/PngWriter.h"

namespace {

// X errors while the window and context are made (a config the server refuses, a refused
// context) are noted here instead of ending the process.
int gXErrors = 0;
// Xlib ignores the returned value; only the count matters, and the constructor checks it after a
// sync.
int noteXError(Display*, XErrorEvent*) {
    ++gXErrors;
    return 0;
}

// One connection for the process, never closed: closing it unloads Mesa's driver, whose
// process-long allocations LeakSanitizer could then no longer name (and so not suppress).
Display* sharedDisplay(const char* name) {
    // Only the first call opens the display: later calls get the same result whatever name they
    // pass, and a failed open stays null for the rest of the process.
    static Display* display = XOpenDisplay(name);
    return display;
}

}  // namespace

// A null or zero member means that nothing was made at that step, which is what the destructor
// tests before freeing it.
struct GlTestContext::Handles {
    Display* display = nullptr;
    Colormap colormap = 0;
    Window window = 0;
    GLXWindow glxWindow = 0;
    GLXContext context = nullptr;
};

GlTestContext::GlTestContext(int width, int height)
    : handles_(std::make_unique<Handles>()), width_(width), height_(height) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        reason_ = "no DISPLAY set";
        return;
    }
    Display* display = sharedDisplay(name);
    if (!display) {
        reason_ = std::string("display ") + name + " does not answer";
        return;
    }
    handles_->display = display;
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    // The FBConfig and GLX window calls below came with GLX 1.3, so 1.2 is turned away while 1.3,
    // 1.4 or any 2.x passes.
    if (!glXQueryExtension(display, &errorBase, &eventBase) ||
        !glXQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        reason_ = "the display offers no GLX 1.3";
        return;
    }
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DOUBLEBUFFER,
                              True,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0) {
        if (configs) XFree(configs);
        reason_ = "no double-buffered GLX window config with 8-bit RGB";
        return;
    }
    // XFree releases only the returned array, so the chosen config handle is copied out first and
    // stays valid.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    // Lets errors from earlier requests reach the old handler, so that the count covers only the
    // requests that follow.
    XSync(display, False);
    gXErrors = 0;
    auto* previous = XSetErrorHandler(noteXError);
    // An unmapped window: drawing goes to its back buffer, which is read before any swap.
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (visual) {
        XSetWindowAttributes windowAttributes{};
        // The config's visual may differ from the root window's, and a window inheriting a
        // colormap of another visual would be refused with BadMatch.
        windowAttributes.colormap = XCreateColormap(display, RootWindow(display, visual->screen),
                                                    visual->visual, AllocNone);
        handles_->colormap = windowAttributes.colormap;
        handles_->window = XCreateWindow(
            display, RootWindow(display, visual->screen), 0, 0, unsigned(width), unsigned(height),
            0, visual->depth, InputOutput, visual->visual, CWColormap, &windowAttributes);
        XFree(visual);
        if (handles_->window)
            handles_->glxWindow = glXCreateWindow(display, config, handles_->window, nullptr);
    }
    handles_->context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    // X requests are answered asynchronously; this waits for their errors while the counting
    // handler is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    // XCreateWindow hands back an id before the server has judged the request, so a nonzero handle
    // proves nothing without the error count.
    if (!handles_->glxWindow || !handles_->context || gXErrors) {
        reason_ = "GLX refused the window or the context";
        return;
    }
    if (!glXMakeContextCurrent(display, handles_->glxWindow, handles_->glxWindow,
                               handles_->context)) {
        reason_ = "the GLX context cannot be made current";
        return;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Compares the leading digit only: "2.1" and "4.6" pass, "1.4" does not.
    if (!version || version[0] < '2') {
        reason_ = std::string("OpenGL 2 or later needed, the display has ") +
                  (version ? version : "none");
        return;
    }
    beginFrame();
}

// The context is released from the calling thread first, because GLX puts off destroying one that
// is still current. The GLX window goes before the X window it wraps, and the shared display stays
// open.
GlTestContext::~GlTestContext() {
    Display* display = handles_->display;
    if (!display) return;
    if (handles_->context) {
        glXMakeContextCurrent(display, None, None, nullptr);
        glXDestroyContext(display, handles_->context);
    }
    if (handles_->glxWindow) glXDestroyWindow(display, handles_->glxWindow);
    if (handles_->window) XDestroyWindow(display, handles_->window);
    if (handles_->colormap) XFreeColormap(display, handles_->colormap);
    XSync(display, False);
}

void GlTestContext::beginFrame(std::uint32_t clear) {
    if (!usable()) return;
    // What a context batched belongs to the frame before.
    flushGlDrawing();
    glViewport(0, 0, width_, height_);
    // Splits the word by bytes: 0x80402010 gives red 64/255, green 32/255, blue 16/255 and alpha
    // 128/255.
    glClearColor(float((clear >> 16) & 0xFF) / 255.0f, float((clear >> 8) & 0xFF) / 255.0f,
                 float(clear & 0xFF) / 255.0f, float(clear >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the height as bottom and 0 as top puts y = 0 at the upper edge.
    glOrtho(0.0, double(width_), double(height_), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The result is never null: an unusable context yields the picture as constructed, with nothing
// read into it.
std::unique_ptr<CDIB> GlTestContext::readPixels() const {
    auto picture = std::make_unique<CDIB>(width_, height_, true);
    if (!usable() || !picture->hasPixels()) return picture;
    flushGlDrawing();  // quads a context still holds back
    glFinish();
    glReadBuffer(GL_BACK);
    // Rows of four-byte pixels are already multiples of 4, so no padding is added and the buffer
    // size below is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<std::uint8_t> bottomUp(std::size_t(width_) * std::size_t(height_) * 4);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t stride = std::size_t(width_) * 4;
    // GL returns the bottom row first, so rows are mirrored: with height 3, picture row 0 takes
    // buffer row 2. The copy relies on picture rows being exactly width * 4 bytes apart.
    for (int y = 0; y < height_; ++y)
        std::memcpy(picture->getPixels() + std::size_t(y) * stride,
                    bottomUp.data() + std::size_t(height_ - 1 - y) * stride, stride);
    return picture;
}

unsigned int GlTestContext::glError() const {
    if (!usable()) return 0u;
    // Without this, errors from drawing still held back would show up only in a later query.
    flushGlDrawing();
    return glGetError();
}

std::string glTestPictureDir() {
    const char* dir = std::getenv("QV_LOG_DIR");
    if (dir && *dir) return dir;
    std::error_code error;
    // The error_code overload gives an empty path instead of throwing, and pictures then go to the
    // working directory.
    return std::filesystem::temp_directory_path(error).string();
}

std::string writeGlTestPicture(const CDIB& picture, const std::string& name) {
    const std::filesystem::path dir = glTestPictureDir();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string path = (dir / name).string();
    return writePng(picture, path) ? path : std::string();
}
