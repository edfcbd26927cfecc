#pragma once
// A product's plug-in object with its real editor, opened offscreen on the product's layout:
// the fixture every editor test builds on (RackEditorFixture.h, KeyboardEditorFixture.h name
// the product).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/DevicePlug.h"
#include "editor/CDIB.h"
#include "kit/gui/CControl.h"
#include "pages/PageEditor.h"
#include "platform/Clock.h"
#include "support/ProductPlugTest.h"

class COptionMenu;

namespace pagestest {

// The fixture's operations on any product's editor.
bool openOffscreen(PageEditor& editor, platform::TestClock& clock);
void editorIdleCycle(PageEditor& editor, platform::TestClock& clock);
CControl* firstControlOf(PageEditor& editor, std::int32_t tag);
std::int32_t tagAtPoint(PageEditor& editor, int x, int y);
std::unique_ptr<CDIB> framePicture(PageEditor& editor, const std::string& fileName);

// Hands `dump` to the plug as the host's SysEx event (any thread, as the host's process call).
void hostSysexEvent(DevicePlug& plug, SysexBytes& dump);

// The titles of a menu's entries in order (none without a menu).
std::vector<std::string> menuTitles(const COptionMenu* menu);
// The text the editor shows for a tag, starting from `before` (what stays when it writes
// none), and the plug-in object's own text of it.
std::string shownText(PageEditor& editor, std::int32_t tag, const char* before = "keep");
std::string modelText(DevicePlug& plug, std::int32_t tag);
// The parameter names of insert-effect algorithm `algorithm` in the block starting at
// blockFirst, in upper case (what a modulation-destination menu lists).
std::vector<std::string> upperInsertFXNames(DevicePlug& plug, std::int32_t blockFirst,
                                            std::int32_t algorithm);

// The view as T; fails the test (and answers null) when it is another class or none.
template <typename T>
T* as(CView* view) {
    T* typed = dynamic_cast<T*>(view);
    EXPECT_NE(typed, nullptr);
    return typed;
}

// A product's plug-in object (PlugT) with its real editor (EditorT), opened offscreen on the
// product's layout ("ui" among its resources): private settings, home and documents folders,
// scripted MIDI ports, a host, and a test clock for the editor's idle cycle. Every editor test
// builds on it; tests that need no window just leave it closed.
template <const plugtest::ProductTestTraits& Product, class PlugT, class EditorT>
class ProductEditorTest : public plugtest::ProductPlugTest<Product> {
protected:
    void SetUp() override {
        plugtest::ProductPlugTest<Product>::SetUp();
        platform::setClockForTesting(&clock);
        beforeEditor();
        plug = std::make_unique<PlugT>(testsupport::FakeHost::callback);
        this->host.attach(plug->getAeffect());
        editor = dynamic_cast<EditorT*>(plug->getPlugEd());
        ASSERT_NE(editor, nullptr) << "the model was not given its product's editor";
    }
    void TearDown() override {
        plug.reset();
        platform::setClockForTesting(nullptr);
        plugtest::ProductPlugTest<Product>::TearDown();
    }
    // Runs once the settings and folders exist, before the plug-in object and its editor are
    // made (settings their construction reads).
    virtual void beforeEditor() {}

    // The product's settings store.
    static QorGlobalPreferences& preferences() {
        return plugtest::ProductPlugTest<Product>::productPreferences();
    }

    // Opens the editor without a parent window (an offscreen frame) and runs one idle cycle, so
    // the full refresh has laid the pages out. False when the layout did not build.
    bool open() { return openOffscreen(*editor, clock); }
    // One idle cycle a frame period later (34 ms passes the idle's rate limit).
    void idleCycle() { editorIdleCycle(*editor, clock); }

    // A parameter's plain value set on the plug-in object, as the host sets it.
    void setPlainValue(std::int32_t id, float plain) {
        plug->setParameter(id, plug->plainToNormalized(id, plain));
    }
    std::string shown(std::int32_t tag, const char* before = "keep") {
        return shownText(*editor, tag, before);
    }
    std::string modelText(std::int32_t tag) { return pagestest::modelText(*plug, tag); }

    // The first control registered for the tag (null: none), and the same as T.
    CControl* firstControl(std::int32_t tag) const { return firstControlOf(*editor, tag); }
    template <typename T>
    T* firstControlAs(std::int32_t tag) const {
        return as<T>(firstControl(tag));
    }
    // The tag of the control under a frame point (-1: none), as the editor finds it.
    std::int32_t tagAt(int x, int y) { return tagAtPoint(*editor, x, y); }

    // The frame drawn as it stands, written to $QV_LOG_DIR (else the temporary folder) as
    // `fileName`; answers the picture.
    std::unique_ptr<CDIB> picture(const std::string& fileName) {
        return framePicture(*editor, fileName);
    }

    platform::TestClock clock{1000000};
    std::unique_ptr<PlugT> plug;
    EditorT* editor = nullptr;  // owned by plug
};

}  // namespace pagestest
