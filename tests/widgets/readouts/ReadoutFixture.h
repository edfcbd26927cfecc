#pragma once
// What the readout tests share: the rack's fonts as the module's resources, a test clock as the
// process clock, a view drawn alone by the software context into a black picture, and probes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CView.h"
#include "platform/Clock.h"
#include "platform/Resources.h"

const platform::ResourceTable& tobraceResources();

namespace readouttest {

class ReadoutFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 240;

    void SetUp() override {
        clearFontCache();
        platform::setModuleResources(&tobraceResources());
        platform::setClockForTesting(&clock_);
        font_ = getTrueTypeFont("Montserrat-Bold");
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override {
        platform::setClockForTesting(nullptr);
        clearFontCache();
        platform::setModuleResources(nullptr);
    }

    // The view drawn once into a fresh black picture.
    static std::unique_ptr<CDIB> drawn(CView& view) {
        auto picture = std::make_unique<CDIB>(kWidth, kHeight, false);
        picture->fill(0xFF000000u);
        COffscreenContext context(picture.get());
        view.draw(&context);
        return picture;
    }

    platform::TestClock clock_{100000};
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

// Pixels in the box of exactly this colour (0xRRGGBB).
inline int countColour(const CDIB& p, std::uint32_t colour, int left, int top, int right,
                       int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += rgb(p, x, y) == colour;
    return n;
}

// Pixels of the box that differ between two pictures.
inline int differing(const CDIB& a, const CDIB& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += rgb(a, x, y) != rgb(b, x, y);
    return n;
}

}  // namespace readouttest
