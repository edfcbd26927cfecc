#pragma once
// The class each tag's first control must have, as the layout tests of either product check it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <typeinfo>
#include <vector>

#include "LayoutViews.h"
#include "ProductEditorFixture.h"
#include "tables/nTableContainer.h"
#include "widgets/CTTText.h"
#include "widgets/LineFader.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nPage.h"
#include "widgets/nResizeBox.h"

namespace pagestest {

// A tag, the class its first control must have (named for the message), and the check.
struct ExpectedControlClass {
    std::int32_t tag;
    const char* what;
    std::function<bool(CControl*)> is;
};

// The checks of the classes the editors look their tags up as.
namespace controlclass {
inline bool tableContainer(CControl* c) { return unwrapped<nTableContainer>(c) != nullptr; }
inline bool valueText(CControl* c) { return dynamic_cast<CTTText*>(c) != nullptr; }
inline bool optionMenu(CControl* c) { return dynamic_cast<nOptionMenu*>(c) != nullptr; }
inline bool lineFader(CControl* c) { return dynamic_cast<SLineFader*>(c) != nullptr; }
inline bool page(CControl* c) { return unwrapped<nPage>(c) != nullptr; }
inline bool resizeBox(CControl* c) { return dynamic_cast<nResizeBox*>(c) != nullptr; }
}  // namespace controlclass

// Fails for each tag with no control or whose first control is not of its expected class.
inline void expectFirstControlClasses(PageEditor& editor,
                                      const std::vector<ExpectedControlClass>& expected) {
    for (const ExpectedControlClass& e : expected) {
        SCOPED_TRACE(e.tag);
        CControl* found = firstControlOf(editor, e.tag);
        ASSERT_NE(found, nullptr) << "no control";
        EXPECT_TRUE(e.is(found)) << "the first control is a " << typeid(*found).name() << ", not a "
                                 << e.what;
    }
}

}  // namespace pagestest
