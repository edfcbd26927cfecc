#pragma once
// A picture the kit draws: 32-bit pixels, rows top-down, stride = width x 4 bytes, bytes in memory
// blue, green, red, alpha (one little-endian word reads 0xAARRGGBB). Colour channels are
// premultiplied by alpha. A bitmap marked noAlpha is opaque: drawing it copies its pixels instead
// of blending them.
//
// Ownership: a bitmap is reference counted. It starts with a count of 1 held by its creator;
// every view that keeps it calls remember() and forget() when done; the forget() that brings the
// count to 0 deletes it. A bitmap that is never handed to a view may instead live in one
// std::unique_ptr, and then nobody calls forget() on it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kit/gui/GuiTypes.h"

class CDrawContext;

class CBitmap {
public:
    // Largest width or height accepted; larger or non-positive sizes give a bitmap without
    // pixels (width and height 0), as does a buffer that cannot be allocated.
    static constexpr int kMaxSide = 1 << 16;

    // A zeroed (transparent black) width x height picture.
    CBitmap(int width, int height);
    // The PNG of the embedded resource named by the number, type "PNG", decoded to premultiplied
    // pixels; a bitmap without pixels (0 x 0) when there is none, it does not decode or it is
    // larger than kMaxSide a side or 2^24 pixels in all.
    explicit CBitmap(int resourceId);
    virtual ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { refCount_.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the bitmap when this was the last reference.
    void forget();
    int getNbReference() const { return refCount_.load(std::memory_order_relaxed); }

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getStride() const { return width_ * 4; }  // bytes per row
    bool hasPixels() const { return pixels_ != nullptr; }
    bool isLoaded() const { return hasPixels(); }
    std::uint8_t* getPixels() { return pixels_.get(); }
    const std::uint8_t* getPixels() const { return pixels_.get(); }
    int getResourceId() const { return resourceId_; }

    bool getNoAlpha() const { return noAlpha_; }
    void setNoAlpha(bool noAlpha) { noAlpha_ = noAlpha; }
    // Set by every drawing into the bitmap; whoever caches it (a texture) clears it on upload.
    // Atomic: a label bitmap the editors share is uploaded by each editor's render thread.
    bool isDirty() const { return dirty_.load(std::memory_order_acquire); }
    void setDirty(bool dirty) { dirty_.store(dirty, std::memory_order_release); }

    // Draws the bitmap into rect of the context, taking pixels from offset inside the bitmap:
    // blended, or copied when noAlpha.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint());
    // The same (the blend already honours alpha).
    virtual void drawTransparent(CDrawContext* context, const CRect& rect,
                                 const CPoint& offset = CPoint());

protected:
    // For subclasses that manage the pixel buffer themselves.
    CBitmap() = default;
    // Replaces the pixels with a zeroed width x height buffer (none for a refused size).
    void allocate(int width, int height);

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
    int resourceId_ = 0;
    bool noAlpha_ = false;
    std::atomic<bool> dirty_{true};
    std::atomic<int> refCount_{1};
};
