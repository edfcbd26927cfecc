/*
 * Keeps a tree of menus, shows it as a pop-up and turns the answer into a reported choice. A press
 * or takeFocus leads to popup(), which works out the position, waits in the pop-up host and gets
 * back a path of entry indices. It follows that path through the submenus and lets the menu at its
 * end take the new value and call its listener. setCurrent and setValue each write both the value
 * and the current index, so the two stay in step. Submenus live by a reference count that the
 * entries raise and drop.
 */
#include "kit/gui/COptionMenu.h"

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/PopupMenu.h"
#include "kit/gui/VSTGUIEditorInterface.h"

#include <cstring>
#include <mutex>

namespace {

// Atomic, so that one thread may install the hook while another opens a pop-up; with null the
// position is used unchanged.
std::atomic<PopupPositionHook> positionHook{nullptr};

// Whether target is menu or one of the submenus below it (depth-first; a loop is cut).
bool holdsMenu(const COptionMenu* menu, const COptionMenu* target,
               std::vector<const COptionMenu*>& seen) {
    // target is only compared by address, never read, because getLastItemMenu may pass a pointer
    // whose menu is already gone.
    if (menu == target) return true;
    // A menu that two entries share is searched once: its first visit either found nothing or is
    // still under way.
    for (const COptionMenu* s : seen)
        if (s == menu) return false;
    seen.push_back(menu);
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (const COptionMenu* sub = menu->getEntry(i)->getSubmenu())
            if (holdsMenu(sub, target, seen)) return true;
    return false;
}

}  // namespace

void setPopupPositionHook(PopupPositionHook hook) {
    positionHook.store(hook);
}
PopupPositionHook getPopupPositionHook() {
    return positionHook.load();
}

// -- CMenuItem --------------------------------------------------------------------------------

CMenuItem::CMenuItem(const std::string& title, std::int32_t flags, COptionMenu* submenu)
    : title_(title), flags_(flags) {
    if (title_ == "-") flags_ |= kSeparator;
    setSubmenu(submenu);
}

CMenuItem::~CMenuItem() {
    setSubmenu(nullptr);
}

void CMenuItem::setEnabled(bool state) {
    flags_ = state ? flags_ & ~kDisabled : flags_ | kDisabled;
}

void CMenuItem::setChecked(bool state) {
    flags_ = state ? flags_ | kChecked : flags_ & ~kChecked;
}

void CMenuItem::setIsSeparator(bool state) {
    flags_ = state ? flags_ | kSeparator : flags_ & ~kSeparator;
}

void CMenuItem::setSubmenu(COptionMenu* submenu) {
    if (submenu == submenu_) return;
    // The new submenu is counted before the old one is let go: forget() may delete the old menu
    // with its entries, and one of those could hold the last other reference to the new one.
    if (submenu) submenu->remember();
    COptionMenu* old = submenu_;
    submenu_ = submenu;
    if (old) old->forget();
}

// -- COptionMenu ------------------------------------------------------------------------------

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                         CBitmap* background, CBitmap* bgWhenClick, std::int32_t style)
    : CParamDisplay(size, background, style) {
    setListener(listener);
    setTag(tag);
    if (bgWhenClick) {
        bgWhenClick->remember();
        bgWhenClick_ = bgWhenClick;
    }
}

COptionMenu::~COptionMenu() {
    // Closed while the entries still exist, since the open pop-up was given this menu in its
    // request.
    if (popupOpen_) popupMenuHost().close();
    entries_.clear();
    if (bgWhenClick_) bgWhenClick_->forget();
}

void COptionMenu::forget() {
    // fetch_sub answers the count before the drop, so 1 means the last reference has just gone.
    // The acquire-release order makes other threads' earlier work on the menu visible before the
    // delete.
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, std::int32_t index) {
    if (!item) return nullptr;
    // Owned from here on, so the item is deleted if growing the vector throws.
    std::unique_ptr<CMenuItem> owned(item);
    if (index < 0 || index >= getNbEntries()) {
        entries_.push_back(std::move(owned));
    } else {
        // The insert comes first because setCurrent checks the raised index against the grown
        // list. With entry 2 chosen, an insert before 1 or 2 makes it 3 and an insert before 3
        // leaves it; -1 lies below every valid index and stays.
        entries_.insert(entries_.begin() + index, std::move(owned));
        // The chosen entry stays chosen.
        if (currentIndex_ >= index) setCurrent(currentIndex_ + 1);
    }
    return item;
}

CMenuItem* COptionMenu::addEntry(const std::string& title, std::int32_t index,
                                 std::int32_t itemFlags) {
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const std::string& title) {
    return addEntry(new CMenuItem(title, CMenuItem::kNoFlags, submenu), -1);
}

bool COptionMenu::removeEntry(std::int32_t index) {
    if (index < 0 || index >= getNbEntries()) return false;
    entries_.erase(entries_.begin() + index);
    // With entry 3 chosen, removing 1 gives 2, removing 3 gives -1 and removing 4 changes nothing.
    // setCurrent moves the value along but does not call the listener.
    if (currentIndex_ == index)
        setCurrent(-1);
    else if (currentIndex_ > index)
        setCurrent(currentIndex_ - 1);
    setDirty();
    return true;
}

bool COptionMenu::removeAllEntry() {
    entries_.clear();
    setCurrent(-1);
    // The menu it points to may just have been deleted with its entry; lastResult_ keeps its
    // index.
    lastMenu_ = nullptr;
    setDirty();
    return true;
}

std::int32_t COptionMenu::getNbSubMenus() const {
    std::int32_t count = 0;
    for (const auto& item : entries_)
        if (item->getSubmenu()) ++count;
    return count;
}

CMenuItem* COptionMenu::getEntry(std::int32_t index) const {
    if (index < 0 || index >= getNbEntries()) return nullptr;
    return entries_[std::size_t(index)].get();
}

bool COptionMenu::enableEntry(std::int32_t index, bool state) {
    CMenuItem* item = getEntry(index);
    if (!item) return false;
    item->setEnabled(state);
    return true;
}

bool COptionMenu::checkEntry(std::int32_t index, bool state) {
    CMenuItem* item = getEntry(index);
    if (!item) return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(std::int32_t index) {
    if (index != -1 && !getEntry(index)) return false;
    for (std::int32_t i = 0; i < getNbEntries(); ++i)
        entries_[std::size_t(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isCheckEntry(std::int32_t index) const {
    const CMenuItem* item = getEntry(index);
    return item && item->isChecked();
}

bool COptionMenu::setCurrent(std::int32_t index) {
    if (index != -1 && !getEntry(index)) return false;
    currentIndex_ = index;
    value = float(index);
    setDirty();
    return true;
}

COptionMenu* COptionMenu::getLastItemMenu(std::int32_t& indexInMenu) const {
    // Written before the checks, so the caller gets the last index even when the answer is null.
    indexInMenu = lastResult_;
    if (!lastMenu_) return nullptr;
    // The reporting submenu may have been removed since; then there is none to name.
    std::vector<const COptionMenu*> seen;
    if (!holdsMenu(this, lastMenu_, seen)) return nullptr;
    return lastMenu_;
}

void COptionMenu::setValue(float v) {
    value = v;
    // Any negative value means no entry; -0.5 must not be truncated to entry 0. With three entries
    // 1.9 gives 1, 2.5 gives 2 and 3.0 gives -1. The range is checked as float because casting a
    // value too large for the integer is undefined.
    const float index = v < 0.0f ? -1.0f : v;
    currentIndex_ = index >= 0.0f && index < float(getNbEntries()) ? std::int32_t(index) : -1;
}

void COptionMenu::draw(CDrawContext* context) {
    CBitmap* const normal = background;
    // drawText reads the background member, so the pressed bitmap is swapped in for this one call
    // and the normal one put back afterwards.
    if (popupOpen_ && bgWhenClick_) background = bgWhenClick_;
    const CMenuItem* item = getCurrent();
    drawText(context, item ? item->getTitle().c_str() : nullptr);
    background = normal;
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (!(buttons & (kLButton | kRButton | kApple))) return kMouseEventNotHandled;
    // The result is dropped, as a cancel is answered like a choice. No member is read afterwards,
    // since the listener may have deleted this menu.
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::takeFocus() {
    popup();
}

void COptionMenu::looseFocus() {
    if (popupOpen_) popupMenuHost().close();
}

bool COptionMenu::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "COptionMenu") == 0) || CParamDisplay::isTypeOf(name);
}

CPoint COptionMenu::getPopupPosition() const {
    CPoint p(size.left, size.top);
    localToFrame(p);
    return p;
}

bool COptionMenu::popup() {
    CFrame* frame = getFrame();
    if (!frame || popupOpen_) return false;
    // Held until the method returns, so the listener's valueChanged runs under the view lock too.
    std::lock_guard guard(frame->getViewLock());
    lastResult_ = -1;
    lastMenu_ = nullptr;

    PopupMenuRequest request;
    request.menu = this;
    request.frame = frame;
    request.framePoint = getPopupPosition();
    // The hook works on frame coordinates and so must run before the window's position is added:
    // (10, 20) in a window at (100, 200) becomes (110, 220).
    if (PopupPositionHook hook = getPopupPositionHook()) hook(frame, request.framePoint);
    request.screenPoint = request.framePoint + frame->getScreenPosition();

    // Set before the repaint below, because draw picks the pressed bitmap by this flag; it also
    // turns away a second popup() until the host returns.
    popupOpen_ = true;
    if (bgWhenClick_) {
        // The frame does not repaint while the pop-up's loop runs: the pressed face is shown now.
        setDirty();
        frame->idle();
    }
    const PopupPath path = popupMenuHost().popup(request);
    popupOpen_ = false;
    if (bgWhenClick_) setDirty();
    if (path.empty()) return false;

    // Walk down to the menu that holds the chosen entry; a path that names no entry (or a
    // separator, a disabled entry or a submenu's own entry) is no choice.
    COptionMenu* menu = this;
    // The last index is left for the check below. A path {2, 0} needs a submenu at entry 2 and
    // chooses its entry 0; {4} skips the loop and chooses in this menu.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const CMenuItem* item = menu->getEntry(path[i]);
        if (!item || !item->getSubmenu()) return false;
        menu = item->getSubmenu();
    }
    const std::int32_t index = path.back();
    const CMenuItem* item = menu->getEntry(index);
    if (!item || item->isSeparator() || !item->isEnabled() || item->getSubmenu()) return false;
    // Noted in the menu that opened the pop-up, and before the report, so that a listener can
    // already ask for it.
    lastResult_ = index;
    lastMenu_ = menu;
    // The listener may delete or rebuild the menus: nothing of them is touched after this.
    menu->reportChoice(index);
    return true;
}

void COptionMenu::reportChoice(std::int32_t index) {
    // One edit gesture around the change, as the wheel and the mouse make: the editor notes the
    // value before it (the undo step) and tells the host. The listener may delete or rebuild the
    // menu, so the gesture ends through the editor and the tag taken before.
    CFrame* frame = getFrame();
    VSTGUIEditorInterface* editor = frame ? frame->getEditor() : nullptr;
    const std::int32_t gestureTag = getTag();
    if (editor) editor->beginEdit(gestureTag);
    // Goes through the virtual setValue, which derives the current index from the value.
    setValue(float(index));
    setDirty();
    // Called even when the entry was already the current one; the former value is not compared.
    if (listener) listener->valueChanged(this);
    if (editor) editor->endEdit(gestureTag);
}
