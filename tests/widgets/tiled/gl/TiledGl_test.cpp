// The tiled face on the OpenGL context, read back from Mesa's software renderer: caps of four
// face pixels, the middle repeated one face pixel per device pixel, at pixel scales 1 and 2.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/gl/GlFixture.h"
#include "widgets/nTiledButton.h"

namespace {

using TiledGl = gltest::GlFixture;

// Red = column, green = row within the face, blue 0x40 upper face / 0x80 lower face; opaque.
std::unique_ptr<CDIB> markedStrip(int width, int faceHeight) {
    auto strip = std::make_unique<CDIB>(width, faceHeight * 2, false);
    for (int y = 0; y < faceHeight * 2; ++y)
        for (int x = 0; x < width; ++x)
            strip->setPixel(x, y,
                            0xFF000000u | std::uint32_t(x) << 16 |
                                std::uint32_t(y % faceHeight) << 8 |
                                (y < faceHeight ? 0x40u : 0x80u));
    return strip;
}

std::vector<int> columnsDrawn(const CDIB& p, int y, int width) {
    std::vector<int> out;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = p.getPixel(x, y);
        out.push_back((v & 0xC0u) ? int((v >> 16) & 0xFF) : -1);
    }
    return out;
}

// Device columns of a face faceWidth wide over `width` device pixels: the left cap (face
// columns 0-3) unless skipped, the middle columns 4 .. faceWidth - 5 repeated, the right cap
// (the last four); a face without middle columns leaves the middle empty.
std::vector<int> expectedColumns(int faceWidth, int width, bool leftCap) {
    std::vector<int> out;
    const int middle = faceWidth - 8;
    const int start = leftCap ? 4 : 0;
    for (int x = 0; x < width; ++x) {
        if (leftCap && x < 4)
            out.push_back(x);
        else if (x >= width - 4)
            out.push_back(faceWidth - 4 + (x - (width - 4)));
        else
            out.push_back(middle > 0 ? 4 + (x - start) % middle : -1);
    }
    return out;
}

TEST_F(TiledGl, CapsOfFourFacePixelsAndTheMiddleRepeatedAtPixelScalesOneAndTwo) {
    struct Case {
        float scale;
        int faceWidth;
        bool noLeftCap;
    };
    // 40: middle pieces of at most 32 face pixels; 9: one middle column; 8: none, the caps only
    // (a middle loop could never end).
    for (const Case c : {Case{1, 40, false}, Case{2, 40, false}, Case{1, 40, true},
                         Case{2, 9, false}, Case{1, 8, false}, Case{2, 8, false}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " face " << c.faceWidth
                                        << (c.noLeftCap ? " no left cap" : ""));
        context_->setDrawScale(c.scale);
        context_->setPixelScale(c.scale);
        gl_->beginFrame(0xFF000000u);
        auto strip = markedStrip(c.faceWidth, 12);
        tiledKickButton b(CRect(0, 10, 100, 22), nullptr, 1, strip.get(), nullptr, nullptr);
        b.setNoLeftCap(c.noLeftCap);
        b.draw(context_.get());
        const CDIB& p = picture();
        const int s = int(c.scale);
        const int width = 100 * s;
        EXPECT_EQ(columnsDrawn(p, 15 * s, width),
                  expectedColumns(c.faceWidth, width, !c.noLeftCap));
        // One face row per point down the view; nothing above or below it.
        for (int row = 0; row < 12; ++row)
            for (int sub = 0; sub < s; ++sub)
                EXPECT_EQ((gltest::rgb(p.getPixel(width - 1, (10 + row) * s + sub)) >> 8) & 0xFF,
                          std::uint32_t(row));
        EXPECT_EQ(gltest::inkIn(p, 0, 0, width, 10 * s), 0);
        EXPECT_EQ(gltest::inkIn(p, 0, 22 * s, width, kHeight), 0);
        EXPECT_EQ(p.getPixel(width - 1, 15 * s) & 0xFF, 0x40u);  // released face

        b.setValue(1.0f);
        gl_->beginFrame(0xFF000000u);
        b.draw(context_.get());
        EXPECT_EQ(picture().getPixel(width - 1, 15 * s) & 0xFF, 0x80u);
        context_->releaseTexture(b.getOnFace());
        context_->releaseTexture(b.getOffFace());
    }
}

TEST_F(TiledGl, AnEmptyStripDrawsNothing) {
    tiledKickButton b(CRect(0, 10, 100, 22), nullptr, 1, nullptr, nullptr, nullptr);
    b.draw(context_.get());
    EXPECT_EQ(gltest::inkIn(picture(), 0, 0, kWidth, kHeight), 0);
}

}  // namespace
