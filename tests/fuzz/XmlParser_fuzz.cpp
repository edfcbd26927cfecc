// Feeds arbitrary bytes to the layout XML reader and checks the tree it leaves behind, then
// builds the same bytes as a layout into an offscreen frame and draws it: every element the
// builder knows, with whatever attributes the input gives, must build and draw without harm.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/VGEditor.h"
#include "editor/XmlParser.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "tests/editor/XmlTreeCheck.h"

namespace {

// An editor without a plug-in object; its frame has no window and draws offscreen.
class FuzzEditor : public VGEditor {
public:
    FuzzEditor() : VGEditor(nullptr) {}
    CFrame* currentFrame() const { return frame; }
};

void buildAndDraw(const std::uint8_t* data, std::size_t size) {
    // One editor and frame for the whole run (a frame's back buffer is costly to make); each
    // input starts from an empty frame and an empty bitmap cache, so identifiers of many inputs
    // do not pile up.
    static FuzzEditor* editor = [] {
        auto* e = new FuzzEditor;
        e->openLayout(nullptr, "no layout resource");
        return e;
    }();
    CFrame* frame = editor->currentFrame();
    if (!frame) __builtin_trap();
    editor->buildFromXmlText(reinterpret_cast<const char*>(data), size);
    CDIB picture(256, 192, false);
    {
        COffscreenContext context(&picture);
        frame->drawInto(&context);
    }
    frame->removeAll();
    editor->resetControlIndex();
    clearBitmapCache();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        // A buffer of exactly the input's size, so that any read past its end is caught.
        std::unique_ptr<char[]> buffer(new char[size]);
        if (size) std::memcpy(buffer.get(), data, size);
        const XmlDocumentPtr doc(parseXmlText(buffer.get(), size));
        if (!std::memchr(doc->error, '\0', sizeof doc->error)) __builtin_trap();
        if (!doc->error[0] && !doc->name) __builtin_trap();  // success means a root element
        if (!xmltest::checkXmlTree(*doc).empty()) __builtin_trap();
    }
    buildAndDraw(data, size);
    return 0;
}
