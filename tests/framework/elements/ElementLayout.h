#pragma once
// The test product's editor opened offscreen on the element layout (tests/editor/layouts/
// elements/UI.xml): every test of the element set finds its elements there by page number and
// rectangle, and takes pictures of the pages.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "TestProduct.h"
#include "editor/CDIB.h"
#include "kit/gui/CView.h"
#include "platform/Resources.h"

class CViewContainer;
class nPage;

const platform::ResourceTable& elementTestResources();

namespace elementtest {

// The layout's resources are the module's while it lives.
struct ElementResources {
    ElementResources() { platform::setModuleResources(&elementTestResources()); }
    ~ElementResources() { platform::setModuleResources(nullptr); }
};

// The view as T; fails the test (and answers null) when it is another class.
template <typename T>
T* as(CView* view) {
    T* typed = dynamic_cast<T*>(view);
    EXPECT_NE(typed, nullptr);
    return typed;
}

class ElementLayout : public ::testing::Test {
protected:
    void SetUp() override;

    // The top page (page number 0) and the section page of that number below it (null: none).
    nPage* topPage();
    nPage* page(int pageNumber);
    // The view whose rectangle (in its parent's coordinates) is `rect`, searched depth first
    // below `container`; null when none.
    static CView* at(CViewContainer* container, const CRect& rect);
    // The view at `rect` on the section page `pageNumber`; fails the test when there is none.
    CView* element(int pageNumber, const CRect& rect);
    template <typename T>
    T* elementAs(int pageNumber, const CRect& rect) {
        return as<T>(element(pageNumber, rect));
    }

    // The frame drawn with only the section page `pageNumber` visible (0: everything as built),
    // written to $QV_LOG_DIR (else the temporary folder) as `fileName`; answers the picture.
    std::unique_ptr<CDIB> picture(int pageNumber, const std::string& fileName);

    ElementResources resources;
    qoredtest::TestProduct product;
};

}  // namespace elementtest
