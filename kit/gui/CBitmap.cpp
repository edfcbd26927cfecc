#include "kit/gui/CBitmap.h"

#include <png.h>

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "kit/gui/CDrawContext.h"
#include "platform/Resources.h"

namespace {

// A decoded PNG may not hold more pixels than this (64 MiB of pixels): a few hundred bytes of
// compressed data can claim a picture of gigabytes, and no face of a control comes near it.
constexpr std::size_t kMaxPngPixels = std::size_t(1) << 24;

// Whether width x height is a size a bitmap takes (see CBitmap::kMaxSide).
bool acceptedSize(long long width, long long height) {
    if (width <= 0 || height <= 0 || width > CBitmap::kMaxSide || height > CBitmap::kMaxSide)
        return false;
    return width * height * 4 <= std::numeric_limits<int>::max();
}

// c x a / 255, rounded to nearest.
std::uint8_t premultiply(unsigned c, unsigned a) {
    const unsigned v = c * a + 128;
    return std::uint8_t((v + (v >> 8)) >> 8);
}

}  // namespace

CBitmap::CBitmap(int width, int height) {
    allocate(width, height);
}

CBitmap::CBitmap(int resourceId) : resourceId_(resourceId) {
    const std::string name = std::to_string(resourceId);
    const platform::ResourceView resource = platform::findModuleResource(name.c_str(), "PNG");
    if (!resource.found || !resource.data || resource.size == 0) return;

    // The simplified reader catches libpng's errors itself (its own setjmp) and reports them as a
    // zero answer, so a corrupt or cut-short file cannot take the process down.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, resource.data, resource.size)) {
        png_image_free(&png);
        return;
    }
    const long long w = png.width;
    const long long h = png.height;
    if (!acceptedSize(w, h) || std::size_t(w) * std::size_t(h) > kMaxPngPixels) {
        png_image_free(&png);
        return;
    }
    png.format = PNG_FORMAT_BGRA;  // straight alpha; premultiplied below
    allocate(int(w), int(h));
    if (!pixels_ ||
        !png_image_finish_read(&png, nullptr, pixels_.get(), png_int_32(getStride()), nullptr)) {
        png_image_free(&png);
        allocate(0, 0);
        return;
    }
    png_image_free(&png);
    std::uint8_t* p = pixels_.get();
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        p[0] = premultiply(p[0], a);
        p[1] = premultiply(p[1], a);
        p[2] = premultiply(p[2], a);
    }
}

CBitmap::~CBitmap() = default;

void CBitmap::forget() {
    // acq_rel: whatever a thread did with the bitmap before its forget() happens before the
    // deletion by whichever thread brings the count to 0.
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void CBitmap::allocate(int width, int height) {
    pixels_.reset();
    width_ = 0;
    height_ = 0;
    dirty_ = true;
    if (!acceptedSize(width, height)) return;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    pixels_.reset(new (std::nothrow) std::uint8_t[bytes]());
    if (!pixels_) return;
    width_ = width;
    height_ = height;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (context) context->drawBitmap(*this, rect, offset);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (context) context->drawBitmap(*this, rect, offset);
}
