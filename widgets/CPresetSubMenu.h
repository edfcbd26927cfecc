#pragma once
// Preset menus: an option menu that remembers the folder of the preset files it lists (the
// framework editor sets the path and fills these menus from the preset folders), and the
// variant the layout builds that draws nothing of its own.

#include <cstdint>
#include <string>

#include "faces/CHighlightControl.h"
#include "kit/gui/COptionMenu.h"

class CPresetSubMenu : public COptionMenu, public CHighlightControl {
public:
    CPresetSubMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                   CBitmap* background = nullptr, std::int32_t style = 0);
    ~CPresetSubMenu() override;

    // Preset menus that show a name override this; a plain submenu has no text to show.
    void setText(const char* text) override;

    const std::string& getFolderPath() const { return folderPath; }
    void setFolderPath(const std::string& path) { folderPath = path; }
    bool isTypeOf(const char* name) const override;

protected:
    std::string folderPath;
};

class nQorPresetSubMenu : public CPresetSubMenu {
public:
    nQorPresetSubMenu(const CRect& size, CControlListener* listener, std::int32_t tag);
    void draw(CDrawContext* context) override;
};
