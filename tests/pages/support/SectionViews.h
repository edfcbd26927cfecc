#pragma once
// What the control-section tests of either product use to find the sections' views: the views of
// a class below a container, a row by its value's tag and its caption, the pages of a tag and
// the framed boxes of a page; the rows of an insert-effect section and the wheel stepping of the
// sound and waveform menus.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LayoutViews.h"
#include "core/PlugBase.h"
#include "device/InsertFX.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/DynamicMenu.h"
#include "widgets/nPage.h"
#include "widgets/nQorControlText.h"
#include "widgets/roundEdgedFrame.h"

namespace pagestest {

// The views of class T below a container, depth first.
template <typename T>
std::vector<T*> allBelow(CViewContainer* container) {
    std::vector<CView*> views;
    if (container) collect(container, views);
    std::vector<T*> found;
    for (CView* view : views)
        if (auto* typed = dynamic_cast<T*>(view)) found.push_back(typed);
    return found;
}

// The row whose value control carries the tag, below the container (null: none).
inline nQorControlText* rowWithTag(CViewContainer* container, std::int32_t tag) {
    for (auto* row : allBelow<nQorControlText>(container))
        if (tagOf(row->getValueControl()) == tag) return row;
    return nullptr;
}

inline std::string captionOf(nQorControlText* row) {
    return row ? row->getCaptionLabel()->getText() : std::string();
}

inline std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Every page of the tag below the container, in its order (the framed boxes, pages too, left
// out).
inline std::vector<nPage*> sectionPages(CViewContainer* container, std::int32_t tag) {
    std::vector<nPage*> pages;
    for (auto* p : allBelow<nPage>(container))
        if (p->getTag() == tag && dynamic_cast<roundEdgedFrame*>(p) == nullptr) pages.push_back(p);
    return pages;
}

// The one page of the tag and number below the container (null: none, or more than one).
inline nPage* sectionPage(CViewContainer* container, std::int32_t tag, int number) {
    std::vector<nPage*> found;
    for (auto* p : sectionPages(container, tag))
        if (p->getPageNumber() == number) found.push_back(p);
    return found.size() == 1 ? found[0] : nullptr;
}

// The framed boxes of a page in build order (the headers left out).
inline std::vector<roundEdgedFrame*> boxesOf(nPage* page) {
    std::vector<roundEdgedFrame*> found;
    for (int i = 0; page && i < page->getNbViews(); ++i)
        if (auto* box = dynamic_cast<roundEdgedFrame*>(page->getView(i))) found.push_back(box);
    return found;
}

// An insert-effect section's pages of the tag (`pages`, in order): numbered from 0, an empty
// page 0 first when `emptyFirst`, then algorithm a's page with one row per parameter from the
// top, 20 px apart, of the ids from firstId + the algorithm's start, each captioned by the
// model's name of its id in upper case (never empty) and without a gesture tag.
inline void expectInsertFXPages(const std::vector<nPage*>& pages, bool emptyFirst,
                                std::int32_t firstId, PlugBase& plug) {
    const int firstPage = emptyFirst ? 1 : 0;
    ASSERT_EQ(pages.size(), std::size_t(kNumInsertFXAlgorithms + firstPage));
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i]->getPageNumber(), int(i));
    if (emptyFirst) {
        EXPECT_EQ(pages[0]->getNbViews(), 0) << "the page of no algorithm";
    }
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        SCOPED_TRACE(a);
        nPage* p = pages[std::size_t(a + firstPage)];
        const std::int32_t count = getInsertFXParamCount(a);
        ASSERT_EQ(p->getNbViews(), count);
        for (std::int32_t i = 0; i < count; ++i) {
            auto* row = dynamic_cast<nQorControlText*>(p->getView(i));
            ASSERT_NE(row, nullptr);
            const std::int32_t id = firstId + getInsertFXAlgorithmStart(a) + i;
            EXPECT_EQ(tagOf(row->getValueControl()), id);
            EXPECT_EQ(row->getViewSize().top, 20.0f * float(i));
            EXPECT_EQ(row->getGestureTag(), -1);
            char name[256] = "";
            plug.getParameterName(id, name, sizeof name);
            ASSERT_NE(name[0], '\0') << id;
            EXPECT_EQ(captionOf(row), upper(name) + "  :");
        }
    }
}

// A listener that records the tag and value of every change it hears.
class ChangeRecorder : public CControlListener {
public:
    void valueChanged(CControl* control) override {
        changes.emplace_back(control->getTag(), control->getValue());
    }
    std::vector<std::pair<std::int32_t, float>> changes;
};

// The dynamic menu of the row of `tag` below the section (built for `recorder`): asks for its
// entries on a press (value 0) under its own tag and steps on the wheel (wheel up, wheel down).
inline void expectMenuSteppingOnTheWheel(CViewContainer* section, std::int32_t tag,
                                         ChangeRecorder& recorder) {
    SCOPED_TRACE(tag);
    nQorControlText* row = rowWithTag(section, tag);
    ASSERT_NE(row, nullptr);
    auto* menu = dynamic_cast<DynamicMenu*>(row->getValueControl());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getMenuTag(), tag);
    EXPECT_FALSE(menu->getWheelOff());
    EXPECT_EQ(row->getGestureTag(), tag);
    recorder.changes.clear();
    CPoint at(menu->getViewSize().left + 4, menu->getViewSize().top + 4);
    menu->onMouseDown(at, kLButton);
    EXPECT_TRUE(menu->onWheel(at, 1.0f, 0));
    EXPECT_TRUE(menu->onWheel(at, -1.0f, 0));
    CControl::checkWheelGestureEnd(true);
    const std::vector<std::pair<std::int32_t, float>> expected = {
        {tag, 0.0f}, {tag, DynamicMenu::kWheelUp}, {tag, DynamicMenu::kWheelDown}};
    EXPECT_EQ(recorder.changes, expected);
}

// How many dynamic menus below the section step on the wheel.
inline std::size_t wheelMenusBelow(CViewContainer* section) {
    std::size_t count = 0;
    for (auto* menu : allBelow<DynamicMenu>(section))
        if (!menu->getWheelOff()) ++count;
    return count;
}

}  // namespace pagestest
