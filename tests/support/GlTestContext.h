#pragma once
// A GLX context made current on an unmapped window of a given size (drawn into its back buffer),
// for the tests of the OpenGL drawing code: it sets the state the OpenGL frame sets at each frame
// start (viewport, clear, an orthographic projection of 0..width x 0..height with y down,
// premultiplied blending GL_ONE / GL_ONE_MINUS_SRC_ALPHA, 2-D texturing on, GL_MODULATE) and reads
// the pixels back.
//
// When no display answers $DISPLAY or it offers no GLX 1.3 window config, the context is not usable
// and skipReason() says why; the tests then skip. Xlib and GLX types stay out of this header (their
// macros would break the kit's headers).

#include <cstdint>
#include <memory>
#include <string>

class CDIB;

class GlTestContext {
public:
    GlTestContext(int width, int height);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    // "" when the context is current and usable, else why not.
    const std::string& skipReason() const { return reason_; }
    bool usable() const { return reason_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // The frame-start state, the buffer cleared to the pixel word 0xAARRGGBB (premultiplied).
    void beginFrame(std::uint32_t clear = 0xFF000000u);
    // The pixels as they are now, top row first, as a CDIB (BGRA, alpha as read).
    std::unique_ptr<CDIB> readPixels() const;
    // The first GL error since the last call, or 0.
    unsigned int glError() const;

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
    int width_;
    int height_;
    std::string reason_;
};

// Where tests write their pictures: $QV_LOG_DIR, else the system's temporary folder.
std::string glTestPictureDir();
// Writes the picture there under name; the full path, or "" when writing failed.
std::string writeGlTestPicture(const CDIB& picture, const std::string& name);
