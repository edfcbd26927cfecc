#pragma once
// A table container on the framework editor's offscreen frame with the rack's font: the
// container at (10, 10) 400 x 260 with a 25-point header band, its table below the band with
// content margins 8, 2, 8, 2 as the products set them.

#include <gtest/gtest.h>

#include "TableTestEditor.h"
#include "WidgetRig.h"
#include "editor/TrueTypeFont.h"
#include "tables/nTable.h"
#include "tables/nTableContainer.h"
#include "tables/nTableHeading.h"
#include "tables/nTableRow.h"

namespace containertest {

inline TrueTypeFont* rackFont() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

inline const CRect kContainerRect(10, 10, 410, 270);
inline const CRect kTableRect(0, 25, 400, 260);  // inside the container

class ContainerTest : public ::testing::Test {
protected:
    // Opens the rig with a container; with `withTable` its table (tag `tableTag`, `maxRows`
    // rows of pitch 24) is its child and set as its table.
    void make(bool withTable, CControlListener* headingListener = nullptr,
              std::int32_t tableTag = 77, std::int32_t maxRows = 16) {
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& f) {
            container = new nTableContainer(kContainerRect, &f, 3530,
                                            headingListener ? headingListener : &ed, rackFont(),
                                            25.0f, 4.0f, 0xff402e16u);
            if (withTable) {
                table = new nTable(kTableRect, &f, tableTag, &ed, &ed, rackFont(), maxRows, false,
                                   24.0f, 2.0f, 0);
                table->setContentMargins(8, 2, 8, 2);
                container->addView(table);
                container->setTable(table);
            }
            f.addView(container);
        }));
    }

    tabletest::TableRig rig;
    nTableContainer* container = nullptr;
    nTable* table = nullptr;
};

}  // namespace containertest
