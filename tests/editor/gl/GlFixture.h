#pragma once
// What the OpenGL drawing tests share: a GL context on an offscreen buffer (skipping the test
// when none can be had), the test fonts as the module's resources, and pixel probes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "platform/Resources.h"
#include "support/GlTestContext.h"

const platform::ResourceTable& glTestFonts();

namespace gltest {

constexpr const char* kFontName = "OpenSans-Regular";

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;

    void SetUp() override {
        gl_ = std::make_unique<GlTestContext>(kWidth, kHeight);
        if (!gl_->usable()) GTEST_SKIP() << gl_->skipReason();
        clearFontCache();
        clearBitmapCache();
        platform::setModuleResources(&glTestFonts());
        font_ = getTrueTypeFont(kFontName);
        ASSERT_NE(font_, nullptr);
        context_ = std::make_unique<CGLContext>(nullptr, font_);
        gl_->beginFrame(0xFF000000u);
    }
    void TearDown() override {
        if (gl_ && gl_->usable()) {
            EXPECT_EQ(gl_->glError(), 0u);
        }
        if (HasFailure() && last_) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
            for (char& c : name)
                if (c == '/') c = '_';
            writeGlTestPicture(*last_, name);
        }
        context_.reset();  // its textures go while the GL context is current
        gl_.reset();
        clearFontCache();
        clearBitmapCache();
        platform::setModuleResources(nullptr);
    }

    // The picture as drawn so far; the last one read is written as "<suite>.<test>.png" into
    // the picture folder when the test fails.
    const CDIB& picture() {
        last_ = gl_->readPixels();
        return *last_;
    }

    std::unique_ptr<GlTestContext> gl_;
    TrueTypeFont* font_ = nullptr;
    std::unique_ptr<CGLContext> context_;
    std::unique_ptr<CDIB> last_;
};

// Red, green and blue of a pixel word (alpha ignored: the buffer's alpha is the driver's).
inline std::uint32_t rgb(std::uint32_t pixel) {
    return pixel & 0xFFFFFFu;
}

// The number of pixels in [left, right) x [top, bottom) whose colour is not black.
inline int inkIn(const CDIB& p, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += rgb(p.getPixel(x, y)) != 0;
    return n;
}

}  // namespace gltest
