// The drag button on the OpenGL context: a draw takes the context's drawing scale, and the drag
// image is the text rendered that many times larger.

#include <gtest/gtest.h>

#include <memory>

#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "editor/gl/GlFixture.h"
#include "widgets/nDragButton.h"

namespace {

using DragButtonGl = gltest::GlFixture;

TEST_F(DragButtonGl, TheDragImageFollowsTheDrawingScale) {
    const TrueTypeFont* font = font_;
    nDragButton button(CRect(10, 10, 110, 34), nullptr, 1, font, "Drag me", 0xFF605040u,
                       0xFF302010u, 0, 15.0f, nullptr);
    for (const float scale : {2.0f, 1.5f, 1.0f}) {
        SCOPED_TRACE(scale);
        gl_->beginFrame(0xFF000000u);
        context_->setDrawScale(scale);
        button.draw(context_.get());
        EXPECT_EQ(button.getDragScale(), scale);
        std::unique_ptr<CDIB> image(static_cast<CDIB*>(button.getDragImage()));
        std::unique_ptr<CDIB> expected(
            createTextBitmap(font, "Drag me", 15.0f * scale, 0xFF8BAFC6u, 0, 0.0f, 0.0f));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(image->getWidth(), expected->getWidth());
        EXPECT_EQ(image->getHeight(), expected->getHeight());
    }
}

}  // namespace
