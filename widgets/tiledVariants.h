#pragma once
// Further tiled buttons and menus: the text button, the bit-mask menu, the fixed-caption mode,
// factor and routing menus, the menu whose right click reports a tag of its own, the menu that
// brings a companion menu into its container, and the wheel step the tiled menus can share.
// Nothing builds them from a layout; their constructors are the smallest that set every member.

#include <cstdint>
#include <string>

#include "kit/gui/COptionMenu.h"
#include "widgets/nTiledButton.h"

// A tiledButton whose caption is its text at 16 pixels, in 0xC854626C while disabled.
class tiledTextButton : public tiledButton {
public:
    static constexpr std::uint32_t kTextDisabledColour = 0xC854626Cu;
    tiledTextButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                    const CDIB* strip, const char* text, const TrueTypeFont* font);
    void draw(CDrawContext* context) override;
};

// A menu of bits: a left click toggles its value (an on/off switch); the pop-up (other buttons)
// toggles the chosen entry's bit of the mask, ticks the entries of the set bits and reports to
// the outer listener with the value as it was before the choice. Bits 0-31 (entries past 31 have
// no bit).
class tiledMaskMenu : public COptionMenu, public nTiledButton, public CControlListener {
public:
    tiledMaskMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                  const CDIB* strip, const TrueTypeFont* font);
    ~tiledMaskMenu() override;

    // The symbol U+0113 while on, U+0112 while off.
    void draw(CDrawContext* context) override;
    // 0 with Apple; the pop-up without the left button; a left press toggles the value inside an
    // edit gesture and tells the outer listener (3).
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Remembers the old value, stores the new one, redraws.
    void setValue(float value) override;
    // The menu's own listener face: an entry was chosen in the pop-up.
    void valueChanged(CControl* control) override;

    // Stores the mask and ticks exactly the entries whose bit is set.
    void setMask(std::int32_t value);
    std::int32_t getMask() const { return mask; }
    CControlListener* getOuterListener() const { return outerListener; }

private:
    std::int32_t mask = 0;
    CControlListener* outerListener;
    float savedValue = 0.0f;
};

// "FREQ", "TIME", "HISTORY" by current index mod 3 (entries "Freq", "Time", "History").
class tiledModeMenu : public COptionMenu, public nTiledButton {
public:
    tiledModeMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                  const CDIB* strip, const TrueTypeFont* font);
    void draw(CDrawContext* context) override;
};

// "x1", "x2", "x4", "x8", "x16" by current index mod 5 (entries of the same names).
class tiledFactorMenu : public COptionMenu, public nTiledButton {
public:
    tiledFactorMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                    const CDIB* strip, const TrueTypeFont* font);
    void draw(CDrawContext* context) override;
};

// A routing symbol at the left, then "S/C EQ", "SPLIT", "OUTPUT", "PASS" or "DIFF" by current
// index mod 5 (entries "S/C EQ", "Split", "Output", "Pass", "Diff").
class tiledRouteMenu : public COptionMenu, public nTiledButton {
public:
    tiledRouteMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                   const CDIB* strip, const TrueTypeFont* font);
    ~tiledRouteMenu() override;
    void draw(CDrawContext* context) override;

private:
    CDIB* symbolBitmap = nullptr;  // the symbol's own cache slot, so the two texts never trade
};

// A tiled menu whose right click (or Apple) sends its menuTag (with its value) to the listener
// instead of opening.
class tiledTagMenu : public COptionMenu, public nTiledButton {
public:
    tiledTagMenu(const CRect& size, CControlListener* listener, std::int32_t tag, const CDIB* strip,
                 const TrueTypeFont* font, std::int32_t menuTag);
    // The face for the focus and the current entry's title.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    std::int32_t getMenuTag() const { return menuTag; }

private:
    std::int32_t menuTag;
};

// A tiled menu that keeps a companion option menu: each time it is attached the companion joins
// the same container (once; a container takes a view only once). A press makes the companion's
// current entry its only ticked one. The companion is owned by this menu until a container takes
// it, by that container after: the menu then touches it only while that container holds it.
class tiledCompanionMenu : public COptionMenu, public nTiledButton {
public:
    tiledCompanionMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const CDIB* strip, const TrueTypeFont* font, COptionMenu* companion);
    ~tiledCompanionMenu() override;
    void draw(CDrawContext* context) override;
    bool attached(CView* parent) override;
    // 3 with the right button or Apple; else the kit's pop-up.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    COptionMenu* getCompanion() const { return companion; }

private:
    // The companion, or null once its container has let it go.
    COptionMenu* liveCompanion() const;

    COptionMenu* companion;
    bool ownsCompanion = true;
};

// A wheel step for a tiled menu: the value moves by one entry in the direction of distance's
// sign, kept within the entries; with a listener inside an edit gesture; a focused menu (its
// pop-up open) gives the focus up. Nothing for distance 0 or a menu without entries. True.
bool tiledMenuStepWheel(COptionMenu& menu, float distance);
