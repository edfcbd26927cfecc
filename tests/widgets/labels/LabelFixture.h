#pragma once
// What the label, overlay and grip tests share: the rack's fonts as the module's resources, a
// view drawn alone by the software context into a black picture, and pixel probes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CView.h"
#include "platform/Resources.h"

const platform::ResourceTable& tobraceResources();

namespace labeltest {

class LabelFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 120;

    void SetUp() override {
        clearFontCache();
        platform::setModuleResources(&tobraceResources());
        font_ = getTrueTypeFont("Montserrat-Bold");
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override {
        clearFontCache();
        platform::setModuleResources(nullptr);
    }

    // The view drawn once into a fresh black picture of kWidth x kHeight.
    static std::unique_ptr<CDIB> drawn(CView& view) {
        auto picture = std::make_unique<CDIB>(kWidth, kHeight, false);
        picture->fill(0xFF000000u);
        COffscreenContext context(picture.get());
        view.draw(&context);
        return picture;
    }

    const TrueTypeFont* font_ = nullptr;
};

inline std::uint32_t rgb(const CDIB& p, int x, int y) {
    return p.getPixel(x, y) & 0xFFFFFFu;
}

// Pixels in [left, right) x [top, bottom) that are not black.
inline int inkIn(const CDIB& p, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += rgb(p, x, y) != 0;
    return n;
}

// The columns of the first and last ink in the rows [top, bottom); -1 and -1 without ink.
struct Span {
    int first = -1;
    int last = -1;
};
inline Span inkColumns(const CDIB& p, int top, int bottom) {
    Span s;
    for (int x = 0; x < p.getWidth(); ++x)
        for (int y = top; y < bottom; ++y)
            if (rgb(p, x, y) != 0) {
                if (s.first < 0) s.first = x;
                s.last = x;
                break;
            }
    return s;
}
// The rows of the first and last ink.
inline Span inkRows(const CDIB& p) {
    Span s;
    for (int y = 0; y < p.getHeight(); ++y)
        for (int x = 0; x < p.getWidth(); ++x)
            if (rgb(p, x, y) != 0) {
                if (s.first < 0) s.first = y;
                s.last = y;
                break;
            }
    return s;
}

// Pixels in the box whose strongest channel is red, green or blue (0, 1, 2) by a clear margin.
inline int dominantIn(const CDIB& p, int channel, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t c = rgb(p, x, y);
            const int ch[3] = {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
            const int o1 = ch[(channel + 1) % 3], o2 = ch[(channel + 2) % 3];
            n += ch[channel] > 60 && ch[channel] > 2 * o1 && ch[channel] > 2 * o2;
        }
    return n;
}

}  // namespace labeltest
