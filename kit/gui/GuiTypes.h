#pragma once
// The kit's value types and the numbers its events carry.

#include <algorithm>
#include <cstdint>

// Mouse buttons and modifier keys of a `buttons` argument.
enum CButtonState : std::int32_t {
    kLButton = 2,
    kMButton = 4,
    kRButton = 8,
    kShift = 16,
    kControl = 32,
    kAlt = 64,
    kApple = 128,  // the Super key here
    kDoubleClick = 0x400,
};
constexpr std::int32_t kButtonMask = kLButton | kMButton | kRButton;
constexpr std::int32_t kModifierMask = kShift | kControl | kAlt | kApple;

// What a mouse handler answers.
enum CMouseEventResult : std::int32_t {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

enum CMouseWheelAxis : std::int32_t {
    kMouseWheelAxisX = 0,
    kMouseWheelAxisY = 1,
};

// What doDrag answers.
enum CDragResult : std::int32_t {
    kDragError = -1,
    kDragRefused = 0,
    kDragMoved = 1,
    kDragCopied = 2,
};

// Pointer shapes the frame can show.
enum CCursorType : std::int32_t {
    kCursorDefault = 0,
    kCursorHSize = 2,
    kCursorSizeAll = 4,
};

struct CPoint {
    float x = 0.0f;
    float y = 0.0f;

    constexpr CPoint() = default;
    constexpr CPoint(float x, float y) : x(x), y(y) {}

    CPoint& offset(float dx, float dy) {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const CPoint& o) const = default;
};

// A rectangle in floats: left and top inside, right and bottom the far edges.
struct CRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr CRect() = default;
    constexpr CRect(float left, float top, float right, float bottom)
        : left(left), top(top), right(right), bottom(bottom) {}
    constexpr CRect(const CPoint& origin, float width, float height)
        : left(origin.x), top(origin.y), right(origin.x + width), bottom(origin.y + height) {}

    constexpr float width() const { return right - left; }
    constexpr float height() const { return bottom - top; }
    constexpr float getWidth() const { return right - left; }
    constexpr float getHeight() const { return bottom - top; }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& setWidth(float w) {
        right = left + w;
        return *this;
    }
    CRect& setHeight(float h) {
        bottom = top + h;
        return *this;
    }
    CRect& offset(float dx, float dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    CRect& moveTo(float x, float y) { return offset(x - left, y - top); }
    CRect& inset(float dx, float dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    // Makes left <= right and top <= bottom.
    CRect& normalize() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
        return *this;
    }
    // The part shared with r (an empty rectangle at this one's corner when none is).
    CRect& bound(const CRect& r) {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::max(left, std::min(right, r.right));
        bottom = std::max(top, std::min(bottom, r.bottom));
        return *this;
    }
    // Grows to hold r as well.
    CRect& unite(const CRect& r) {
        if (r.isEmpty()) return *this;
        if (isEmpty()) return *this = r;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    // Right and bottom edges outside.
    constexpr bool pointInside(const CPoint& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // All four edges inside.
    constexpr bool pointInsideInclusive(const CPoint& p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    constexpr bool rectOverlap(const CRect& r) const {
        return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
    }
    constexpr bool operator==(const CRect& o) const = default;
};

// A colour as four bytes red, green, blue, alpha; packed into 32 bits red is the low byte.
struct CColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
        : red(r), green(g), blue(b), alpha(a) {}

    constexpr std::uint32_t toUint32() const {
        return std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16 |
               std::uint32_t(alpha) << 24;
    }
    static constexpr CColor fromUint32(std::uint32_t v) {
        return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                std::uint8_t(v >> 24)};
    }
    constexpr bool operator==(const CColor& o) const = default;
};

constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};
constexpr CColor kGreyCColor{127, 127, 127, 255};
constexpr CColor kTransparentCColor{0, 0, 0, 0};
