/*
 * Finds pages and views in an opened editor for the element tests and draws the frame into an
 * image. Setup opens the editor and stops the test if no top page was built. Each lookup then
 * starts again from the live frame and narrows from the top page to a section to a rectangle, so
 * no view pointers are kept between calls. Drawing changes the sections' visibility for a moment
 * and puts it back.
 */
#include "ElementLayout.h"

#include <vector>

#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "support/GlTestContext.h"
#include "widgets/nPage.h"

namespace elementtest {

void ElementLayout::SetUp() {
    ASSERT_TRUE(product.open());
    ASSERT_NE(topPage(), nullptr) << "the element layout did not build";
}

nPage* ElementLayout::topPage() {
    CFrame* frame = product.editor->getFrame();
    if (!frame) return nullptr;
    for (int i = 0; i < frame->getNbViews(); ++i)
        if (auto* top = dynamic_cast<nPage*>(frame->getView(i)))
            if (top->getPageNumber() == 0) return top;
    return nullptr;
}

// Looks only at direct children of the top page, so 0 does not return the top page itself.
nPage* ElementLayout::page(int pageNumber) {
    nPage* top = topPage();
    if (!top) return nullptr;
    for (int i = 0; i < top->getNbViews(); ++i)
        if (auto* section = dynamic_cast<nPage*>(top->getView(i)))
            if (section->getPageNumber() == pageNumber) return section;
    return nullptr;
}

// All direct children are compared before any container is entered, so a match at this level wins
// over a nested one. Each rectangle is compared in the coordinates of the view's own parent, with
// no offset added on the way down.
CView* ElementLayout::at(CViewContainer* container, const CRect& rect) {
    if (!container) return nullptr;
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (view->getViewSize() == rect) return view;
    }
    for (int i = 0; i < container->getNbViews(); ++i)
        if (auto* inner = dynamic_cast<CViewContainer*>(container->getView(i)))
            if (CView* found = at(inner, rect)) return found;
    return nullptr;
}

// A missing page reports two failures, since the search accepts a null container and finds
// nothing.
CView* ElementLayout::element(int pageNumber, const CRect& rect) {
    nPage* section = page(pageNumber);
    EXPECT_NE(section, nullptr) << "no section page " << pageNumber;
    CView* view = at(section, rect);
    EXPECT_NE(view, nullptr) << "nothing at (" << rect.left << ", " << rect.top << ")-("
                             << rect.right << ", " << rect.bottom << ") on page " << pageNumber;
    return view;
}

std::unique_ptr<CDIB> ElementLayout::picture(int pageNumber, const std::string& fileName) {
    CFrame* frame = product.editor->getFrame();
    nPage* top = topPage();
    if (!frame || !top) return nullptr;
    // Only the asked section shows; every section's visibility is put back afterwards.
    // A page draws only while it is visible and not hidden: both are set, and put back.
    struct Shown {
        nPage* page;
        bool visible;
        bool hidden;
    };
    std::vector<Shown> shown;
    if (pageNumber != 0) {
        for (int i = 0; i < top->getNbViews(); ++i)
            if (auto* section = dynamic_cast<nPage*>(top->getView(i))) {
                // Both flags are saved before either changes. With sections 1, 2 and 3 and page 2
                // asked for, only 2 is shown; an unknown number hides them all.
                shown.push_back({section, section->isVisible(), section->isHidden()});
                const bool show = section->getPageNumber() == pageNumber;
                section->setVisible(show);
                section->setHidden(!show);
            }
    }
    const CRect size = frame->getViewSize();
    auto image = std::make_unique<CDIB>(static_cast<int>(size.getWidth()),
                                        static_cast<int>(size.getHeight()), false);
    image->fill(0xFF000000u);
    COffscreenContext context(image.get());
    frame->drawInto(&context);
    for (const Shown& section : shown) {
        section.page->setHidden(section.hidden);
        section.page->setVisible(section.visible);
    }
    writeGlTestPicture(*image, fileName);
    return image;
}

}  // namespace elementtest
