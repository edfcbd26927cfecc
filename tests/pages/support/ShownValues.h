#pragma once
// What the value-display tests of either product read back: the table cells and the parameter
// texts that show a tag.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ProductEditorFixture.h"
#include "faces/iControlWrapper.h"
#include "framework/QorEd.h"
#include "kit/gui/CControl.h"
#include "tables/nTable.h"
#include "tables/nTableRow.h"
#include "widgets/CTTText.h"

namespace pagestest {

// The values of the row's cells that bear the tag (a row shows a tag in its own column and,
// when it is the focus parameter, in the focus column too).
inline std::vector<float> cellValues(nTable* table, std::int32_t row, std::int32_t tag) {
    std::vector<float> values;
    nTableRow* object = table ? table->getRowObject(row) : nullptr;
    if (!object) return values;
    for (CView* cell : object->getCells())
        if (auto* control = dynamic_cast<CControl*>(cell); control && control->getTag() == tag)
            values.push_back(control->getValue());
    return values;
}

inline float cellValue(nTable* table, std::int32_t row, std::int32_t tag) {
    const std::vector<float> values = cellValues(table, row, tag);
    EXPECT_FALSE(values.empty()) << "no cell of tag " << tag << " in row " << row;
    return values.empty() ? -1.0f : values.front();
}

// The parameter texts among the editor's controls of a tag.
inline std::vector<CTTText*> parameterTextsOf(QorEd& editor, std::int32_t tag) {
    std::vector<CTTText*> texts;
    for (std::int32_t i = editor.findNextControlIndex(tag, -1); i >= 0;
         i = editor.findNextControlIndex(tag, i)) {
        CControl* control = editor.getControl(i);
        if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
            control = dynamic_cast<CControl*>(wrapper->getWrappedControl());
        if (auto* text = dynamic_cast<CTTText*>(control)) texts.push_back(text);
    }
    return texts;
}

// A falling layer count (countTag, a menu of 1-16) keeps the selected layer (selectedTag, a
// menu of the layers) below it: both show menu indexes, and the focus column is asked for.
inline void expectFallingLayerCounts(PageEditor& editor, DevicePlug& plug, std::int32_t countTag,
                                     std::int32_t selectedTag) {
    struct Case {
        const char* name;
        std::int32_t selected;
        std::int32_t layers;
        std::int32_t selectedAfter;
    };
    const Case cases[] = {
        {"layer 6 of 8, down to 4", 5, 4, 3},
        {"layer 3 stays under 4", 2, 4, 2},
        {"the last layer of 4 stays", 3, 4, 3},
        {"down to one layer", 15, 1, 0},
    };
    const auto shown = [&editor](std::int32_t tag) {
        CControl* control = firstControlOf(editor, tag);
        EXPECT_NE(control, nullptr) << "no control of tag " << tag;
        return control ? control->getValue() : -1.0f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setSelectedLayer(c.selected);
        VGEditor& base = editor;
        base.VGEditor::setParameter(selectedTag, static_cast<float>(c.selected));
        editor.focusLayerChanged.testAndClear();

        editor.showParameterValue(countTag,
                                  plug.plainToNormalized(countTag, static_cast<float>(c.layers)));

        EXPECT_EQ(editor.selectedLayer(), c.selectedAfter);
        EXPECT_EQ(shown(selectedTag), static_cast<float>(c.selectedAfter));
        EXPECT_EQ(shown(countTag), static_cast<float>(c.layers - 1));  // the menu entry
        EXPECT_TRUE(editor.focusLayerChanged.isSet());
    }
}

}  // namespace pagestest
