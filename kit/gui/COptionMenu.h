#pragma once
// A text control that shows a list of entries as a pop-up menu, remembers the chosen one and
// shows its title.
//
// Entries are CMenuItems owned by their menu. An entry may carry a submenu: another COptionMenu
// with its own tag, listener and entries. A choice is reported by the menu that holds the chosen
// entry: that menu's value and current index become the entry's index, then its listener's
// valueChanged runs, all before onMouseDown (or takeFocus) returns. The menu that opened the
// pop-up records which menu reported (getLastItemMenu) and the index (getLastResult).
//
// Submenus are counted references: a menu starts with a count of 1 held by its creator; an entry
// that carries it remembers it and forgets it when the entry goes. The creator that keeps no
// pointer of its own forgets its reference after adding it. A menu shown in a container is owned
// by that container instead (and never carried by an entry at the same time).
//
// The pop-up itself is a service behind a seam (PopupMenu.h): a window drawn by the kit on the
// frame's connection, or a scripted answer in tests.

#include "kit/gui/CParamDisplay.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COptionMenu;

class CMenuItem {
public:
    enum Flags : std::int32_t {
        kNoFlags = 0,
        kDisabled = 1,   // shown, not choosable
        kChecked = 4,    // shown with a tick
        kSeparator = 8,  // a line between groups; never chosen
    };

    // A title of exactly "-" makes a separator. The submenu, when given, is remembered.
    explicit CMenuItem(const std::string& title, std::int32_t flags = kNoFlags,
                       COptionMenu* submenu = nullptr);
    ~CMenuItem();
    CMenuItem(const CMenuItem&) = delete;
    CMenuItem& operator=(const CMenuItem&) = delete;

    const std::string& getTitle() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    std::int32_t getFlags() const { return flags_; }
    void setFlags(std::int32_t flags) { flags_ = flags; }

    bool isEnabled() const { return (flags_ & kDisabled) == 0; }
    void setEnabled(bool state);
    bool isChecked() const { return (flags_ & kChecked) != 0; }
    void setChecked(bool state);
    bool isSeparator() const { return (flags_ & kSeparator) != 0; }
    void setIsSeparator(bool state);

    COptionMenu* getSubmenu() const { return submenu_; }
    // Remembers the new submenu, forgets the old one.
    void setSubmenu(COptionMenu* submenu);

private:
    std::string title_;
    std::int32_t flags_;
    COptionMenu* submenu_ = nullptr;
};

// Moves the point (frame coordinates) where a pop-up menu opens to the window's pixels, for
// frames whose picture is scaled on its way to the window. Installed once for the process.
using PopupPositionHook = void (*)(CFrame* frame, CPoint& point);
void setPopupPositionHook(PopupPositionHook hook);
PopupPositionHook getPopupPositionHook();

class COptionMenu : public CParamDisplay {
public:
    // Style bits (besides the text controls' ones). With kCheckStyle the current entry is shown
    // ticked in the pop-up. With kMnemonicStyle an "&" in an entry's title marks the next
    // character as the entry's key: the pop-up shows it underlined (without the "&") and a press
    // of that key chooses the entry; "&&" shows one "&". The other bits only change how the plain
    // menu control looks.
    enum Style : std::int32_t {
        kCheckStyle = 0x400,
        kMnemonicStyle = 0x800,
    };

    // background: drawn behind the title; bgWhenClick: drawn instead while the pop-up is open.
    // Both are remembered.
    COptionMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr,
                std::int32_t style = 0);
    ~COptionMenu() override;

    // The reference count of a menu carried by entries (see above).
    void remember() { refCount_.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the menu when this was the last reference.
    void forget();
    int getNbReference() const { return refCount_.load(std::memory_order_relaxed); }

    // -- entries -------------------------------------------------------------------------------
    // Takes the item (made with new) and inserts it before index, or appends it for -1 (or any
    // index past the end). Answers the item; a null item answers null.
    CMenuItem* addEntry(CMenuItem* item, std::int32_t index = -1);
    // A new item with the title and flags; "-" is a separator.
    CMenuItem* addEntry(const std::string& title, std::int32_t index = -1,
                        std::int32_t itemFlags = CMenuItem::kNoFlags);
    // An entry that opens submenu (remembered), appended.
    CMenuItem* addEntry(COptionMenu* submenu, const std::string& title);
    // Deletes the entry; the entries after it move up, and so do the current index and the value
    // (the removed entry's index becomes -1). False for an index that holds no entry.
    bool removeEntry(std::int32_t index);
    // Deletes every entry; the current index becomes -1.
    bool removeAllEntry();
    std::int32_t getNbEntries() const { return std::int32_t(entries_.size()); }
    // How many entries carry a submenu.
    std::int32_t getNbSubMenus() const;
    // The entry at index, or null.
    CMenuItem* getEntry(std::int32_t index) const;

    // Each false for an index that holds no entry.
    bool enableEntry(std::int32_t index, bool state);
    bool checkEntry(std::int32_t index, bool state);
    // Ticks the entry at index and clears every other tick; -1 clears them all.
    bool checkEntryAlone(std::int32_t index);
    bool isCheckEntry(std::int32_t index) const;

    // The chosen entry's index, -1 when none.
    std::int32_t getCurrentIndex() const { return currentIndex_; }
    // Makes index the chosen entry (the value follows); false (and nothing changes) for an index
    // that holds no entry. -1 chooses none.
    bool setCurrent(std::int32_t index);
    CMenuItem* getCurrent() const { return getEntry(currentIndex_); }

    // The index the last pop-up of this menu reported (-1 after a cancel), and the menu that
    // reported it (this one or a submenu; null after a cancel).
    std::int32_t getLastResult() const { return lastResult_; }
    COptionMenu* getLastItemMenu(std::int32_t& indexInMenu) const;

    // -- the control ---------------------------------------------------------------------------
    // The current index follows the value: int(value) when it names an entry, else -1.
    void setValue(float value) override;
    // The text controls' face with the current entry's title (none without a current entry);
    // while the pop-up is open the pressed background replaces the background.
    void draw(CDrawContext* context) override;
    // The left or right button (or a press with the Apple modifier) opens the pop-up and answers
    // 3 once it is closed; other presses answer 2.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Opens the pop-up.
    void takeFocus() override;
    // Closes an open pop-up without a choice.
    void looseFocus() override;
    bool isTypeOf(const char* name) const override;

    // Shows the pop-up (with the frame's view lock held) and reports a choice. False when it
    // could not open (no frame, already open) or ended without a choice.
    virtual bool popup();
    bool isPopupOpen() const { return popupOpen_; }
    // Where the pop-up's top-left corner goes, in frame coordinates: by default the control's
    // top-left corner, so the menu opens over the control (a menu given an empty rectangle at the
    // pointer opens at the pointer). The process-wide position hook and the window's screen
    // position are applied after this.
    virtual CPoint getPopupPosition() const;

protected:
    // Records the choice of entry index in this menu and tells this menu's listener.
    void reportChoice(std::int32_t index);

    std::vector<std::unique_ptr<CMenuItem>> entries_;
    CBitmap* bgWhenClick_ = nullptr;
    std::int32_t currentIndex_ = -1;
    std::int32_t lastResult_ = -1;
    COptionMenu* lastMenu_ = nullptr;
    bool popupOpen_ = false;

private:
    std::atomic<int> refCount_{1};
};
