#pragma once
// The rack editor opened with its seven product tables. The layout's element builder makes them;
// where it made none, a table of the same class stands in, placed in its heading strip and given
// to the editor before the first full refresh binds and lays it out.

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/RackParamIds.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "widgets/base/iControlWrapper.h"

namespace pagestest {

class RackTablesTest : public RackEditorTest {
protected:
    // Opens offscreen, supplies the missing tables, runs the idle that refreshes.
    bool openWithTables() {
        if (!editor->open(nullptr) || !editor->getFrame()) return false;
        using A = tobrace::PlugEdTestAccess;
        using namespace tobrace;
        tobrace::PlugEd& e = *editor;
        Plug* model = plug.get();
        standIn(kGUIPartTableContainer, A::partTableRef(e), [&](const CRect& r, CFrame* f) {
            return new TobraceTable(r, f, kGUIPartTable, &e, &e, nullptr, 16, 2, 50,
                                    kGUISelectedPart, model);
        });
        standIn(kGUIPartEditTableContainer, A::partEditTableRef(e), [&](const CRect& r, CFrame* f) {
            return new TobraceTable(r, f, kGUIPartEditTable, &e, &e, nullptr, 16, 2, 50,
                                    kGUISelectedPart, model);
        });
        standIn(kGUILayerTableContainer, A::layerTableRef(e), [&](const CRect& r, CFrame* f) {
            return new TobraceTable(r, f, kGUILayerTable, &e, &e, nullptr, 16, 2, 112,
                                    kGUISelectedLayer, model);
        });
        standIn(kGUIPerfEditKitTableContainer, A::perfEditKitTableRef(e),
                [&](const CRect& r, CFrame* f) {
                    return new DrumKitTable(r, f, kGUIPerfEditKitTable, &e, &e, nullptr, 0, 0,
                                            model);
                });
        standIn(kGUIBankTableContainer, A::bankTableRef(e), [&](const CRect& r, CFrame* f) {
            return new BankTable(r, f, kGUIBankTable, &e, &e, nullptr);
        });
        standIn(kGUIPerfTableContainer, A::perfTableRef(e), [&](const CRect& r, CFrame* f) {
            return new PatchTable(r, f, kGUIPerfTable, &e, &e, nullptr, 32, model);
        });
        standIn(kGUISoundTableContainer, A::soundTableRef(e), [&](const CRect& r, CFrame* f) {
            return new PatchTable(r, f, kGUISoundTable, &e, &e, nullptr, 128, model);
        });
        idleCycle();
        return true;
    }

private:
    template <typename T, typename Make>
    void standIn(std::int32_t containerTag, T*& table, Make make) {
        if (table) return;
        auto* wrapper = dynamic_cast<iControlWrapper*>(firstControl(containerTag));
        auto* container =
            wrapper ? dynamic_cast<nTableContainer*>(wrapper->getWrappedControl()) : nullptr;
        ASSERT_NE(container, nullptr) << "no heading strip of tag " << containerTag;
        const CRect size = container->getViewSize();
        table = make(CRect(0, 25, size.getWidth(), size.getHeight()), editor->getFrame());
        container->addView(table);
    }
};

}  // namespace pagestest
