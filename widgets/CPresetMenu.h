#pragma once
// Preset menus that show the preset's name in a child text and let the user type a new name
// after a right-click (or a left-click with the Apple modifier): CPresetMenu with a strip-font
// text, CTTPresetMenu with a TrueType parameter text. Any other press opens the pop-up.
//
// The child text is no child view: the menu draws it, hands it its presses and attaches it to
// the menu's own parent, so its entry field opens in the menu's frame.

#include <cstdint>
#include <memory>

#include "widgets/CPresetSubMenu.h"

class CDIB;
class CEQText;
class CTTText;
struct TrueTypeFont;

// What both preset menus do with their name text; NameText is CEQText or CTTText.
template <class NameText>
class PresetMenuWithName : public CPresetSubMenu {
public:
    // The child text goes first.
    ~PresetMenuWithName() override;

    void draw(CDrawContext* context) override;
    // A right-click (or Apple-click) opens the name entry; any other press the pop-up.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool attached(CView* parent) override;
    // The child text leaves the frame with the menu (an open entry field closes).
    bool removed(CView* parent) override;
    // -1: no preset chosen.
    void setValue(float value) override;
    void setText(const char* text) override;

    NameText* getNameText() const { return nameText.get(); }

protected:
    PresetMenuWithName(const CRect& size, CControlListener* listener, std::int32_t tag,
                       CBitmap* background, std::unique_ptr<NameText> name);

    std::unique_ptr<NameText> nameText;
};

class CPresetMenu : public PresetMenuWithName<CEQText> {
public:
    // fontBitmap: the strip of the name's glyphs (outlives the menu); background may be null.
    CPresetMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                const CDIB* fontBitmap, std::int32_t ignored, CBitmap* background);

    bool isTypeOf(const char* name) const override;
};

class CTTPresetMenu : public PresetMenuWithName<CTTText> {
public:
    // The tag the name text reports its typed names under.
    static constexpr std::int32_t kGUIPresetName = 3519;

    CTTPresetMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                  std::int32_t ignored, TrueTypeFont* font);

    // The last four entries are commands, never the current preset: choosing one of them again
    // must report, so the current index is dropped first.
    void takeFocus() override;
    bool isTypeOf(const char* name) const override;
};
