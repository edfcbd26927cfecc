// The keyboard's own layout elements: the flash and RAM sound tables and their layer-count
// displays, told apart by their tags, and the keyboard's layer table. Every other element is the
// shared editor's (PageEditorElements.cpp; the control sections over the keyboard's profile),
// which also builds the menus after the layout; its drum kit table takes the keyboard's cells
// and settings from the editor's table product.

#include <strings.h>

#include "framework/Elements.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/ParluneTable.h"
#include "keyboard/pages/PlugEd.h"
#include "tables/PatchTable.h"
#include "widgets/nToolTips.h"

namespace parlune {

namespace {

// The sound tables hold a row for each of a bank's 128 slots (a table never grows past the
// count it was made with); the full refresh shows them, the idle fills them from the bank lists.
constexpr std::int32_t kSoundTableRows = 128;

bool isElement(const char* name, const char* element) {
    return name && strcasecmp(name, element) == 0;
}

}  // namespace

CView* PlugEd::createControl(const char* name, const CRect& rect, CControlListener* listener,
                             std::int32_t tag, CFrame* frame, const CPoint& offset,
                             const CPoint& handleOffset, char** attributes) {
    if (isElement(name, "SoundTable")) {
        PatchTable* table = makeSoundTable(rect, frame, tag, listener, kSoundTableRows);
        (tag == kGUIFLSSoundTable ? flsSoundTable : ramSoundTable) = table;
        return table;
    }
    if (isElement(name, "LayerCount")) {
        nToolTips* display = makeLayerCountDisplay(rect, tag, elementFont());
        (tag == kGUIFLSLayerCount ? flsLayerCountDisplay : ramLayerCountDisplay) = display;
        return display;
    }
    return PageEditor::createControl(name, rect, listener, tag, frame, offset, handleOffset,
                                     attributes);
}

TobraceTable* PlugEd::makeLayerTable(const CRect& rect, CFrame* frame, std::int32_t tag,
                                     CControlListener* listener, std::int32_t rows,
                                     std::int32_t stride, std::int32_t selectionTag) {
    constexpr std::int32_t kSelectOne = 2;
    return new ParluneTable(rect, frame, tag, listener, this, elementFont(), rows, kSelectOne,
                            stride, selectionTag, devicePlug);
}

CView* PlugEd::buildLayerEditSection(const CRect& size, CControlListener* listener,
                                     TrueTypeFont* font, VGEditor* editor, CFrame* frame,
                                     Plug* plug,
                                     std::array<std::vector<EnvelopeGraph*>, kLayers>& graphs) {
    return PageEditor::buildLayerEditSection(pageProfile(), size, listener, font, editor, frame,
                                             plug, graphs);
}

CView* PlugEd::buildInsertFXSection(const CRect& size, CControlListener* listener,
                                    TrueTypeFont* font, VGEditor* editor, CFrame* frame, Plug* plug,
                                    std::vector<bool>& rowKinds, bool sound,
                                    std::vector<std::int32_t>* rowTags) {
    return PageEditor::buildInsertFXSection(pageProfile(), size, listener, font, editor, frame,
                                            plug, rowKinds, sound, rowTags);
}

}  // namespace parlune
