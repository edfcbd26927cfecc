#pragma once
// The small entry list of the setup page: a header row and four entries, 25 high and 150 wide,
// of which the value is the selected one (the selected entry is drawn without its face).

#include <array>
#include <cstdint>
#include <string>

#include "kit/gui/CControl.h"

struct TrueTypeFont;

class SetupWindow : public CControl {
public:
    static constexpr std::int32_t kEntryCount = 4;
    static constexpr float kEntryHeight = 25.0f;
    static constexpr float kWidth = 150.0f;
    static constexpr float kTextSize = 12.0f;

    SetupWindow(const CRect& size, std::int32_t tag, CControlListener* listener,
                TrueTypeFont* font);

    void draw(CDrawContext* context) override;
    // A left press on an entry selects it and tells the listener; a press on the header or
    // below the last entry selects nothing.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // -1 selects the last entry.
    void setSelected(std::int32_t index);
    bool isTypeOf(const char* name) const override;
    // The entry texts, the font and the control's state.
    CView* newCopy() const override;

    const std::string& getEntryText(std::int32_t k) const { return entries[std::size_t(k)]; }
    TrueTypeFont* getFont() const { return font; }

private:
    TrueTypeFont* font;
    std::array<std::string, kEntryCount> entries{"Advanced DSP", "Instance Prefs", "Global Prefs",
                                                 "About/Credits"};
};
