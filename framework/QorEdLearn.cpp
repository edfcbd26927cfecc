// MIDI learn: the shared context menu of parameter controls and the learn highlights.

#include <algorithm>
#include <array>
#include <cstdio>

#include "device/MIDIMap.h"
#include "faces/iControlWrapper.h"
#include "faces/nCanMIDILearn.h"
#include "framework/QorEd.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"

namespace {

// The view behind a registered entry: the wrapped view of a wrapper, else the control itself.
// Answers its learn face (null when it has none) and its tag.
nCanMIDILearn* learnFace(CControl* control, std::int32_t& tag) {
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control)) {
        iControl* wrapped = wrapper->getWrappedControl();
        if (!wrapped) return nullptr;
        tag = wrapped->getTag();
        return dynamic_cast<nCanMIDILearn*>(wrapped);
    }
    tag = control ? control->getTag() : -1;
    return dynamic_cast<nCanMIDILearn*>(control);
}

// The texts of the menu; entry indices matter: the choice arrives as the index.
constexpr const char* kLearnEntry = "Learn MIDI CC...";
constexpr const char* kCancelEntry = "Cancel MIDI Learn";
constexpr const char* kMappedEntry = "Mapped to MIDI CC#%d";
constexpr const char* kRelearnEntry = "Relearn MIDI CC...";
constexpr const char* kUnlearnEntry = "Unlearn MIDI CC";
constexpr std::int32_t kRelearnIndex = 2;
constexpr std::int32_t kUnlearnIndex = 3;

}  // namespace

std::int32_t QorEd::controlModifierClicked(CControl* control, std::int32_t buttons) {
    if (!frame || !contextMenu || !control || !midiMap()) return 0;
    const bool rightClick = (buttons & kRButton) != 0;
    const bool appleClick = (buttons & (kLButton | kApple)) == (kLButton | kApple);
    if (!rightClick && !appleClick) return 0;
    menuTag = control->getTag();
    // Only device parameters can be learnt; negative tags and the editor's own tags are left
    // to the product editor or the control.
    if (menuTag < 0 || menuTag >= product.numParams) return 0;
    if (!dynamic_cast<nCanMIDILearn*>(control)) return 0;
    buildMidiLearnMenu(contextMenu, control, menuTag);
    popupMidiLearnMenu(contextMenu);
    return 1;
}

void QorEd::buildMidiLearnMenu(COptionMenu* menu, CControl* control, std::int32_t tag) {
    const MIDIMap* map = midiMap();
    if (!menu || !control || !map) return;
    const auto* face = dynamic_cast<nCanMIDILearn*>(control);
    const bool armed =
        map->isLearnArmed() && face &&
        std::find(learnControls.begin(), learnControls.end(), face) != learnControls.end();
    menu->removeAllEntry();
    const std::int32_t cc = map->findController(tag);
    if (armed) {
        learnMenuMode = 1;
        menu->addEntry(kCancelEntry);
    } else if (cc == -1) {
        learnMenuMode = 0;
        menu->addEntry(kLearnEntry);
    } else {
        learnMenuMode = 2;
        char mapped[64];
        std::snprintf(mapped, sizeof mapped, kMappedEntry, cc);
        menu->addEntry(mapped);
        menu->addEntry("-");
        menu->addEntry(kRelearnEntry);
        menu->addEntry(kUnlearnEntry);
    }
}

std::int32_t QorEd::popupMidiLearnMenu(COptionMenu* menu) {
    if (!menu || !frame) return kMouseEventNotHandled;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    // An empty rectangle at the pointer: the pop-up opens there.
    menu->setViewSize(CRect(where.x, where.y, where.x, where.y));
    menu->setDirty(true);
    const std::int32_t left = kLButton;
    return menu->onMouseDown(where, left);
}

void QorEd::midiLearnMenuChosen(float value) {
    MIDIMap* map = midiMap();
    if (!map) return;
    if (map->isLearnArmed()) {
        // A learn armed before (here or by another editor) stops blinking here first.
        setLearnState(false);
        learnControls.clear();
    }
    const auto startLearn = [&] {
        learnArmedTag = menuTag;
        collectLearnableControls(menuTag);
        map->setLearnTarget(menuTag);
    };
    switch (learnMenuMode) {
        case 0:
            startLearn();
            break;
        case 1:
            learnArmedTag = -1;
            map->setLearnTarget(-1);
            refreshLearnMarks();
            break;
        case 2: {
            const auto entry = static_cast<std::int32_t>(value);
            if (entry == kRelearnIndex) {
                startLearn();
            } else if (entry == kUnlearnIndex) {
                map->unlearn(menuTag);
                refreshLearnMarks();
            }
            break;
        }
        default:
            break;
    }
}

void QorEd::collectLearnableControls(std::int32_t tag) {
    for (std::int32_t i = findNextControlIndex(tag, -1); i >= 0; i = findNextControlIndex(tag, i)) {
        std::int32_t faceTag = -1;
        if (nCanMIDILearn* face = learnFace(getControl(i), faceTag)) learnControls.push_back(face);
    }
}

void QorEd::setLearnState(bool on) {
    for (nCanMIDILearn* face : learnControls)
        if (face) face->setMIDILearn(on);
}

void QorEd::refreshLearnMarks() {
    const MIDIMap* map = midiMap();
    const std::int32_t numParams = product.numParams;
    std::vector<bool> mapped(static_cast<std::size_t>(std::max(numParams, 0)), false);
    if (map) {
        for (const std::int32_t id : map->table())
            if (id >= 0 && id < numParams) mapped[static_cast<std::size_t>(id)] = true;
    }
    const std::int32_t count = getControlCount();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t tag = -1;
        nCanMIDILearn* face = learnFace(getControl(i), tag);
        if (!face) continue;
        face->setMIDILearn(tag >= 0 && tag < numParams && mapped[static_cast<std::size_t>(tag)]);
    }
}
