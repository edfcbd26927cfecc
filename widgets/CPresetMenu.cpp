/*
 * Joins an option menu with a name text that it owns and drives by hand. Presses are split between
 * the two: the name-entry clicks go to the text, everything else to the menu. Attaching and
 * removing the menu takes the text along, and the destructor detaches a text that is still
 * attached. The shared behaviour sits in a template, and the two concrete menus differ in the text
 * they build and in how they take the focus.
 */
#include "widgets/CPresetMenu.h"

#include <cstring>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CFrame.h"
#include "widgets/CEQText.h"
#include "widgets/CTTText.h"

namespace {

constexpr std::int32_t kMenuStyle = 1024;

bool opensNameEntry(std::int32_t buttons) {
    return (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
}

// Records the parent and its frame as the menu's own (no kit attach steps), then attaches the
// name text to the same parent.
void attachWithName(CView* name, CView* parent, CView*& parentView, CFrame*& parentFrame) {
    // A parent recorded earlier is kept, so attaching twice changes nothing.
    if (!parentView) {
        parentView = parent;
        parentFrame = parent ? parent->getFrame() : nullptr;
    }
    if (name && !name->getParentView()) name->attached(parent);
}

void detachName(CView* name, CView* parent) {
    // Does nothing once the text has no parent, so the destructor can call it after removed() has
    // already done so.
    if (name && name->getParentView()) name->removed(parent);
}

}  // namespace

// ---- both menus
// ------------------------------------------------------------------------------------

template <class NameText>
PresetMenuWithName<NameText>::PresetMenuWithName(const CRect& size, CControlListener* listener,
                                                 std::int32_t tag, CBitmap* background,
                                                 std::unique_ptr<NameText> name)
    : CPresetSubMenu(size, listener, tag, background, kMenuStyle), nameText(std::move(name)) {}

template <class NameText>
PresetMenuWithName<NameText>::~PresetMenuWithName() {
    // The destructor gets no parent argument, so the text is asked for its own. Detaching comes
    // before the reset because the text must still exist to leave its parent.
    detachName(nameText.get(), nameText ? nameText->getParentView() : nullptr);
    nameText.reset();
}

template <class NameText>
void PresetMenuWithName<NameText>::draw(CDrawContext* context) {
    if (background) background->draw(context, size);
    // Painting order: the name goes over the background, and the highlight over both.
    nameText->draw(context);
    drawHighlight(context, size);
    setDirty(false);
}

template <class NameText>
CMouseEventResult PresetMenuWithName<NameText>::onMouseDown(CPoint& where,
                                                            const std::int32_t& buttons) {
    if (opensNameEntry(buttons)) {
        // The text gets a bare double-click instead of the real buttons, so it does not see the
        // right button or the Apple modifier that led here.
        const std::int32_t doubleClick = kDoubleClick;
        return nameText->onMouseDown(where, doubleClick);
    }
    return CPresetSubMenu::onMouseDown(where, buttons);
}

template <class NameText>
bool PresetMenuWithName<NameText>::attached(CView* parent) {
    attachWithName(nameText.get(), parent, parentView, parentFrame);
    // The base class's attached() is not called; the helper has recorded parent and frame.
    return true;
}

template <class NameText>
bool PresetMenuWithName<NameText>::removed(CView* parent) {
    detachName(nameText.get(), parent);
    return CPresetSubMenu::removed(parent);
}

template <class NameText>
void PresetMenuWithName<NameText>::setValue(float v) {
    // Index and value are reset together and the base is bypassed, so -1 never reaches it as an
    // entry number.
    if (v == -1.0f) {
        currentIndex_ = -1;
        value = -1.0f;
        setDirty();
        return;
    }
    CPresetSubMenu::setValue(v);
}

template <class NameText>
void PresetMenuWithName<NameText>::setText(const char* text) {
    nameText->setText(text);
    // The menu draws the text, so it is the menu that must be marked for redrawing.
    setDirty();
}

// The template's bodies exist only in this source file, so each text type in use needs its
// instantiation here or linking fails.
template class PresetMenuWithName<CEQText>;
template class PresetMenuWithName<CTTText>;

// ---- CPresetMenu
// ---------------------------------------------------------------------------------

CPresetMenu::CPresetMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const CDIB* fontBitmap, std::int32_t, CBitmap* background)
    : PresetMenuWithName(size, listener, tag, background,
                         std::make_unique<CEQText>(size, listener, fontBitmap, 0, 0, 0.0f)) {
    nameText->setPresetNameStyle();
}

bool CPresetMenu::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CPresetMenu") == 0) || CPresetSubMenu::isTypeOf(name);
}

// ---- CTTPresetMenu
// -------------------------------------------------------------------------------

CTTPresetMenu::CTTPresetMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                             std::int32_t, TrueTypeFont* font)
    : PresetMenuWithName(
          size, listener, tag, nullptr,
          std::make_unique<CTTText>(size, listener, kGUIPresetName, nullptr, font, 1, 9, 0x87A7BF,
                                    false, 1.0, 0.1, 0x2E6288, 0.0f, 0, true)) {
    // Keeps a preset name in one piece, even if it contains digits.
    nameText->setNumberSplit(false);
}

void CTTPresetMenu::takeFocus() {
    // With 10 entries the limit is 6: values 6 to 9 are dropped to -1, while 5 stays selected.
    // This has to happen before the base opens the menu.
    if (getValue() >= float(getNbEntries() - 4)) setValue(-1.0f);
    CPresetSubMenu::takeFocus();
}

bool CTTPresetMenu::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CTTPresetMenu") == 0) || CPresetSubMenu::isTypeOf(name);
}
