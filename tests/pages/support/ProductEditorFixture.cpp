/*
 * Drives an editor and its plug-in object through their own entry points and reads back what they
 * show: texts, menu titles, controls and a drawn picture. The functions keep no state between
 * calls; editor, plug and clock come from the caller. An idle cycle advances the given clock
 * before it calls idle, so that clock has to be the one the editor reads.
 */
#include "ProductEditorFixture.h"

#include <cctype>
#include <cstdio>

#include "device/InsertFX.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/vst2/AEffect.h"
#include "support/GlTestContext.h"

namespace pagestest {

void hostSysexEvent(DevicePlug& plug, SysexBytes& dump) {
    VstMidiSysexEvent event{};
    event.type = kVstSysExType;
    event.byteSize = sizeof event;
    event.dumpBytes = VstInt32(dump.size());
    // The event borrows the bytes of dump and itself lives on the stack, so the list handed to
    // processEvents is valid only during that call.
    event.sysexDump = reinterpret_cast<char*>(dump.data());
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    plug.processEvents(&events);
}

std::vector<std::string> menuTitles(const COptionMenu* menu) {
    std::vector<std::string> titles;
    for (std::int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->getTitle());
    return titles;
}

std::string shownText(PageEditor& editor, std::int32_t tag, const char* before) {
    char text[256];
    std::snprintf(text, sizeof text, "%s", before);
    editor.getParameterDisplayText(tag, text, sizeof text, 0, -1);
    return text;
}

std::string modelText(DevicePlug& plug, std::int32_t tag) {
    char text[256] = "";
    plug.getParameterDisplayText(tag, text, sizeof text, 0, -1);
    return text;
}

std::vector<std::string> upperInsertFXNames(DevicePlug& plug, std::int32_t blockFirst,
                                            std::int32_t algorithm) {
    std::vector<std::string> names;
    // The algorithm indexes the count table unchecked, so it must be a valid algorithm number.
    for (std::int32_t i = 0; i < kInsertFXParamCounts[std::size_t(algorithm)]; ++i) {
        char name[64] = "";
        plug.getParameterName(insertFXParamId(blockFirst, algorithm, i), name, sizeof name);
        std::string text(name);
        // toupper is undefined for negative values other than EOF, hence the step through unsigned
        // char.
        for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        names.push_back(text);
    }
    return names;
}

bool openOffscreen(PageEditor& editor, platform::TestClock& clock) {
    if (!editor.open(nullptr) || !editor.getFrame()) return false;
    editorIdleCycle(editor, clock);
    return true;
}

void editorIdleCycle(PageEditor& editor, platform::TestClock& clock) {
    clock.advance(34);
    editor.idle();
}

CControl* firstControlOf(PageEditor& editor, std::int32_t tag) {
    // The search begins after the given index, so -1 lets index 0 be the first candidate.
    const std::int32_t index = editor.findNextControlIndex(tag, -1);
    return index >= 0 ? editor.getControl(index) : nullptr;
}

std::int32_t tagAtPoint(PageEditor& editor, int x, int y) {
    // The return value of findParameter is ignored, so this preset is what reports a point without
    // a control.
    int tag = -1;
    editor.findParameter(x, y, tag);
    return tag;
}

std::unique_ptr<CDIB> framePicture(PageEditor& editor, const std::string& fileName) {
    CFrame* frame = editor.getFrame();
    if (!frame) return nullptr;
    const CRect size = frame->getViewSize();
    auto image = std::make_unique<CDIB>(static_cast<int>(size.getWidth()),
                                        static_cast<int>(size.getHeight()), false);
    // Gives pixels that no view draws a fixed value, so they do not vary between pictures.
    image->fill(0xFF000000u);
    COffscreenContext context(image.get());
    frame->drawInto(&context);
    writeGlTestPicture(*image, fileName);
    return image;
}

}  // namespace pagestest
