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

class CPresetMenu : public CPresetSubMenu {
public:
    // fontBitmap: the strip of the name's glyphs (outlives the menu); background may be null.
    CPresetMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                const CDIB* fontBitmap, std::int32_t ignored, CBitmap* background);
    // The child text goes first.
    ~CPresetMenu() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool attached(CView* parent) override;
    // The child text leaves the frame with the menu (an open entry field closes).
    bool removed(CView* parent) override;
    // -1: no preset chosen.
    void setValue(float value) override;
    void setText(const char* text) override;
    bool isTypeOf(const char* name) const override;

    CEQText* getNameText() const { return nameText.get(); }

private:
    std::unique_ptr<CEQText> nameText;
};

class CTTPresetMenu : public CPresetSubMenu {
public:
    // The tag the name text reports its typed names under.
    static constexpr std::int32_t kGUIPresetName = 3519;

    CTTPresetMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                  std::int32_t ignored, TrueTypeFont* font);
    ~CTTPresetMenu() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // The last four entries are commands, never the current preset: choosing one of them again
    // must report, so the current index is dropped first.
    void takeFocus() override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void setValue(float value) override;
    void setText(const char* text) override;
    bool isTypeOf(const char* name) const override;

    CTTText* getNameText() const { return nameText.get(); }

private:
    std::unique_ptr<CTTText> nameText;
};
