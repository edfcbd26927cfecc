#include "widgets/MidiPortSelectMenu.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "editor/EditorGlobals.h"
#include "platform/MidiPorts.h"
#include "widgets/DrawingServices.h"

MidiPortSelectMenu::MidiPortSelectMenu(const CRect& size, CControlListener* listener,
                                       std::int32_t tag, const TrueTypeFont* font,
                                       platform::MidiPort* ports, CurrentPort currentPort,
                                       const std::string& firstEntryTitle, bool listPortsNow)
    : nOptionMenu(size, listener, tag, font, kTextLeft, kColour, standardTextSize.load(), kStyle,
                  nullptr, 0x8B3A0F, 0x5785A6, false),
      firstEntryTitle(firstEntryTitle),
      portSource(ports),
      currentPort(std::move(currentPort)),
      guiThread(std::this_thread::get_id()) {
    rebuild(listPortsNow);  // chooses the port in use, raising the refresh request
}

MidiPortSelectMenu::~MidiPortSelectMenu() {
    delete[] pendingText.exchange(nullptr);
}

void MidiPortSelectMenu::assertGuiThread() const {
    assert(std::this_thread::get_id() == guiThread && "port menus belong to the GUI thread");
}

bool MidiPortSelectMenu::rebuildPortList() {
    return rebuild(true);
}

bool MidiPortSelectMenu::rebuild(bool listPorts) {
    assertGuiThread();
    if (rebuilding.exchange(1) != 0) return false;
    looseFocus();
    removeAllEntry();
    const std::string inUse = currentPort ? currentPort() : std::string();
    addEntry(new CMenuItem(firstEntryTitle));
    bool ticked = false;
    std::int32_t inUseEntry = 0;
    if (inUse == firstEntryTitle) {
        checkEntry(0, true);
        ticked = true;
    }
    entryPorts.assign(1, -1);
    if (portSource && listPorts) {
        const unsigned count = portSource->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            // The port layer answers an empty name (and reports an error) when it cannot read
            // one, for example when the port left the list since it was counted.
            std::string name = portSource->getPortName(i);
            if (name.empty()) {
                name = kUnknownPortName;
            } else if (portSource->isOwnPort(name)) {
                // This process's own port: connecting to it would loop the traffic back.
                continue;
            }
            if (entryPorts.size() == 1) {
                addEntry(new CMenuItem("-"));
                entryPorts.push_back(-1);
            }
            CMenuItem* item = addEntry(new CMenuItem(name));
            entryPorts.push_back(static_cast<std::int32_t>(i));
            // A port may be called "-": it is still a port, not a separator.
            item->setIsSeparator(false);
            if (!ticked && name == inUse) {
                item->setChecked(true);
                ticked = true;
                inUseEntry = getNbEntries() - 1;
            }
        }
    }
    // The chosen entry is the port in use (the first entry when it is not listed): the pop-up
    // ticks the chosen entry as well, and the row shows its title.
    setValue(float(inUseEntry));
    rebuilding.store(0);
    return true;
}

std::int32_t MidiPortSelectMenu::portIndexOf(std::int32_t entry) const {
    if (entry < 0 || static_cast<std::size_t>(entry) >= entryPorts.size()) return -1;
    return entryPorts[static_cast<std::size_t>(entry)];
}

bool MidiPortSelectMenu::selectPort(const std::string& name) {
    assertGuiThread();
    if (!rebuildPortList()) return false;
    std::int32_t index = 0;
    for (std::int32_t i = 2; i < getNbEntries(); ++i) {
        if (getEntry(i)->getTitle() == name) {
            index = i;
            break;
        }
    }
    setValue(float(index));
    if (listener) listener->valueChanged(this);
    return true;
}

void MidiPortSelectMenu::takeFocus() {
    assertGuiThread();
    // Asked from inside a rebuild the list is half made: no pop-up over it.
    if (!rebuildPortList()) return;
    nOptionMenu::takeFocus();
}

CMouseEventResult MidiPortSelectMenu::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    assertGuiThread();
    const bool opensPopup = !disabled && (buttons & (kLButton | kRButton | kApple)) != 0;
    if (opensPopup && !rebuildPortList()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return nOptionMenu::onMouseDown(where, buttons);
}

void MidiPortSelectMenu::setValue(float v) {
    nOptionMenu::setValue(v);
    updateDisplayText();
}

void MidiPortSelectMenu::updateDisplayText() {
    std::string title = currentTitle();
    if (title.size() > kDisplayTextBytes - 1) {
        std::size_t bytes = kDisplayTextBytes - 1;
        while (bytes > 0 && (static_cast<unsigned char>(title[bytes]) & 0xC0u) == 0x80u) --bytes;
        title.resize(bytes);
    }
    for (char& c : title)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    bool cut = false;
    const std::string shown =
        fitTextToWidth(font, standardTextSize.load(), title.c_str(), size.getWidth(), cut);
    shortened = cut ? 1 : 0;
    auto* buffer = new char[kDisplayTextBytes];
    std::snprintf(buffer, kDisplayTextBytes, "%s", shown.c_str());
    delete[] pendingText.exchange(buffer);
    setDirty();
}

std::string MidiPortSelectMenu::getPendingText() const {
    const char* pending = pendingText.load();
    return pending ? pending : "";
}

void MidiPortSelectMenu::draw(CDrawContext* context) {
    if (char* pending = pendingText.exchange(nullptr)) portDisplayText.reset(pending);
    if (portDisplayText) {
        std::uint32_t c = colour;
        if (disabled)
            c = kDisabledTextColour;
        else if (midiLearn)
            c = kMIDILearnColour;
        else if (linked)
            c = kLinkedColour;
        ::drawText(context, size, font, portDisplayText.get(), float(fontSize), alignment, true, c,
                   &textSlot);
    }
    setDirty(false);
}
