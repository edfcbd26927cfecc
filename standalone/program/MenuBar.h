#pragma once
// The main window's menu bar, drawn by the kit: one title per menu with its key letter
// underlined. A press on a title, or Alt with its letter, opens the menu as a kit pop-up below
// it; in the pop-up an entry's underlined letter chooses it and Escape closes it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/gui/CControl.h"
#include "kit/gui/CViewContainer.h"
#include "standalone/program/ProgramResources.h"

class COptionMenu;

namespace standalone {

class MenuBar final : public CViewContainer, public CControlListener {
public:
    static constexpr int kHeight = 20;
    static constexpr float kFontSize = 12.0f;
    static constexpr int kTitlePadding = 8;  // each side of a title

    MenuBar(const CRect& size, const std::vector<MenuResource>& menus);

    // Called with the command of the chosen entry.
    std::function<void(int command)> onCommand;

    // Opens the menu whose key is the letter (any case), as Alt with it does; false when no
    // menu has that key or it could not open.
    bool openMenuForKey(std::uint32_t character);
    // Opens menu i.
    bool openMenu(std::size_t index);
    std::size_t menuCount() const { return titles_.size(); }
    // Where menu i's title is (frame coordinates) and the key that opens it.
    CRect titleRect(std::size_t index) const;
    std::uint32_t titleKey(std::size_t index) const;

    void valueChanged(CControl* control) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& update) override;

private:
    struct Title {
        COptionMenu* menu = nullptr;  // owned by the container
        std::vector<int> commands;
        std::uint32_t key = 0;
    };
    std::vector<Title> titles_;
};

}  // namespace standalone
