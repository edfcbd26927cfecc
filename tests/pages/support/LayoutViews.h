#pragma once
// What the layout tests of either product use to walk an opened editor's views.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/InsertFX.h"
#include "faces/iControl.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nPage.h"

namespace pagestest {

// Every view below a container, depth first.
inline void collect(CViewContainer* container, std::vector<CView*>& views) {
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        views.push_back(view);
        if (auto* inner = dynamic_cast<CViewContainer*>(view)) collect(inner, views);
    }
}

// A view's tag: a control's, or a table's or page's (-1: none).
// Every view of class T below the container, depth first, in child order.
template <typename T>
void collectOfClass(CViewContainer* container, std::vector<T*>& out) {
    if (!container) return;
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (auto* typed = dynamic_cast<T*>(view)) out.push_back(typed);
        if (auto* inner = dynamic_cast<CViewContainer*>(view)) collectOfClass(inner, out);
    }
}
template <typename T>
std::vector<T*> viewsOf(CViewContainer* container) {
    std::vector<T*> out;
    collectOfClass(container, out);
    return out;
}

inline std::int32_t tagOf(CView* view) {
    if (auto* control = dynamic_cast<CControl*>(view)) return control->getTag();
    if (auto* control = dynamic_cast<iControl*>(view)) return control->getTag();
    return -1;
}

// The view's rectangle in frame coordinates.
inline CRect frameRect(const CView* view) {
    const CRect local = view->getViewSize();
    CPoint topLeft(local.left, local.top);
    view->localToFrame(topLeft);
    return CRect(topLeft.x, topLeft.y, topLeft.x + local.getWidth(), topLeft.y + local.getHeight());
}

inline std::string describe(const CRect& r) {
    return "(" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) + ")-(" +
           std::to_string(int(r.right)) + ", " + std::to_string(int(r.bottom)) + ")";
}

// Shows page `number` of every page group of the tag below the container and lights its
// selector button (the views only, as a selection would).
inline void showPagesIn(CViewContainer* container, std::int32_t tag, int number) {
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (auto* page = dynamic_cast<nPage*>(view); page && page->getTag() == tag)
            page->setValue(float(number));
        if (auto* strip = dynamic_cast<QorSelectorButtonStrip*>(view);
            strip && strip->getTag() == tag) {
            strip->setValue(float(number));
            strip->setDirty(true);
        }
        if (auto* inner = dynamic_cast<CViewContainer*>(view)) showPagesIn(inner, tag, number);
    }
}

// The first insert algorithm of at least 20 parameters among which are buttons, menus and plain
// value rows (-1: none): the one whose insert-effect page shows every kind of row.
inline std::int32_t mixedInsertAlgorithm() {
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        bool button = false, menu = false;
        for (std::int32_t i = 0; i < getInsertFXParamCount(a); ++i) {
            const std::int32_t k = getInsertFXDisplayCode(a, i);
            button = button || k == 14 || k == 23 || k == 24 || k == 28 || k == 29 || k == 33;
            menu = menu || (k >= 18 && k <= 21) || k == 27;
        }
        if (button && menu && getInsertFXParamCount(a) >= 20) return a;
    }
    return -1;
}

// The control as T, or the object it wraps (containers and pages are registered through a
// wrapper); null when neither is a T.
template <typename T>
T* unwrapped(CControl* control) {
    if (auto* typed = dynamic_cast<T*>(control)) return typed;
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
        return dynamic_cast<T*>(wrapper->getWrappedControl());
    return nullptr;
}

// A product's editor fixture whose elements are built one by one on a frame of the test's own,
// with no layout behind them. Access is the product's test access (forgetViews).
template <class Fixture, class Access>
class ElementsOnOwnFrame : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        frame = std::make_unique<CFrame>(CRect(0, 0, 1184, 940), nullptr, this->editor);
    }
    void TearDown() override {
        // The frame owns what was built; the editor must not reach for it afterwards.
        Access::forgetViews(*this->editor);
        frame.reset();
        Fixture::TearDown();
    }

    // Builds `name` through the editor and puts it in the frame (which then owns it).
    CView* build(const char* name, const CRect& rect, std::int32_t tag,
                 char** attributes = nullptr) {
        CView* view = this->editor->createControl(name, rect, this->editor, tag, frame.get(),
                                                  CPoint(), CPoint(), attributes);
        if (view) frame->addView(view);
        return view;
    }

    // One element of a layout: its name (in any letter case), place and tag (-1: none), and a
    // check of the view's class and settings that answers what the editor recorded (the view
    // itself when it records nothing of its own).
    struct Case {
        const char* name;
        CRect rect;
        std::int32_t tag;
        std::function<CView*(CView*)> check;
    };
    // Builds each case's element: made at its place with its tag, checked and recorded.
    void buildEach(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CView* view = build(c.name, c.rect, c.tag);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->getViewSize(), c.rect);
            if (c.tag >= 0) {
                EXPECT_EQ(tagOf(view), c.tag);
            }
            EXPECT_EQ(c.check(view), view) << "recorded view";
        }
    }

    std::unique_ptr<CFrame> frame;
};

}  // namespace pagestest
