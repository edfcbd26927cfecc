#pragma once
// The pop-up menu service: shows a COptionMenu's entries (and its submenus) and answers the
// entry chosen. One host serves the whole process. The default host draws the menu with the kit
// into override-redirect windows on the frame's window connection and runs a modal loop on the
// GUI thread; ScriptedPopupMenu answers from a script for tests.

#include "kit/gui/GuiTypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class CFrame;
class COptionMenu;

// The path of a choice: entry indices from the menu that was opened down to the chosen entry;
// {1, 2} is entry 2 of entry 1's submenu. Empty: cancelled.
using PopupPath = std::vector<std::int32_t>;

struct PopupMenuRequest {
    COptionMenu* menu = nullptr;
    CFrame* frame = nullptr;
    // Where the menu's top-left corner goes: frame coordinates after the position hook, and the
    // same point on the screen (the frame's screen position added).
    CPoint framePoint;
    CPoint screenPoint;
};

class PopupMenuHost {
public:
    virtual ~PopupMenuHost() = default;
    // Shows the menu and waits (on the GUI thread, with the frame's view lock held) until an
    // entry is chosen or the menu is dismissed. The menu's entries must not change meanwhile.
    virtual PopupPath popup(const PopupMenuRequest& request) = 0;
    // Ends the pop-up that is open without a choice; its popup() returns soon after. Called on
    // the GUI thread (a menu losing the focus).
    virtual void close() = 0;
};

// The installed host (the window host unless one was installed).
PopupMenuHost& popupMenuHost();
// Installs a host for the whole process; nullptr restores the window host. It must outlive its
// use.
void setPopupMenuHost(PopupMenuHost* host);

// One entry as a pop-up shows it.
struct PopupEntry {
    std::string title;
    bool separator = false;
    bool enabled = true;
    bool checked = false;  // the entry's tick flag, or the current entry of a check-style menu
    std::vector<PopupEntry> submenu;  // empty for a plain entry
    bool hasSubmenu = false;
    // The entry's key in a menu of kMnemonicStyle: the byte offset in title of the underlined
    // character (-1: none) and that character (lower case for ASCII letters).
    int mnemonicOffset = -1;
    std::uint32_t mnemonic = 0;
    // Whether the entry can be chosen or opened.
    bool selectable() const { return !separator && enabled; }
};
// A title with "&" marks: the shown text (marks removed, "&&" kept as one "&") and the byte
// offset of the first marked character in it (-1: none).
struct MnemonicTitle {
    std::string text;
    int offset = -1;
};
MnemonicTitle parseMnemonicTitle(const std::string& title);

// The entries of menu and of its submenus, as they are now. A submenu that holds a menu above it
// (a loop) is shown empty.
std::vector<PopupEntry> popupEntries(const COptionMenu& menu);

// The host of tests: answers each pop-up with the next scripted path (a cancel when none is
// left) and records what was shown.
class ScriptedPopupMenu final : public PopupMenuHost {
public:
    struct Shown {
        COptionMenu* menu = nullptr;
        CFrame* frame = nullptr;
        CPoint framePoint;
        CPoint screenPoint;
        std::vector<PopupEntry> entries;  // what the menu held when it opened
    };

    // Queues the answer of a later pop-up (answers are used in order); cancelNext queues a
    // cancel.
    void answer(PopupPath path) { answers_.push_back(std::move(path)); }
    void cancelNext() { answers_.push_back(PopupPath()); }
    // Called while a pop-up is open, before it answers (a test may close it from there).
    std::function<void(const PopupMenuRequest&)> whileOpen;

    PopupPath popup(const PopupMenuRequest& request) override;
    void close() override;

    const std::vector<Shown>& shown() const { return shown_; }
    int closes() const { return closes_; }
    bool isOpen() const { return open_; }

private:
    std::deque<PopupPath> answers_;
    std::vector<Shown> shown_;
    int closes_ = 0;
    bool open_ = false;
    bool closed_ = false;
};
