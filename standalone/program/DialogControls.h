#pragma once
// The plain controls of the program's dialogs, drawn by the kit in the dialog font: a static
// text and a push button.

#include <functional>
#include <string>

#include "kit/gui/CView.h"

namespace standalone {

// The window face and the text colours the dialogs and the menu bar share.
inline constexpr CColor kFaceColour{236, 236, 236, 255};
inline constexpr CColor kTextColour{20, 20, 20, 255};
inline constexpr CColor kShadowColour{150, 150, 150, 255};
inline constexpr CColor kLightColour{255, 255, 255, 255};

// One line of text, left-aligned and vertically centred, no prefix processing.
class StaticText final : public CView {
public:
    StaticText(const CRect& size, std::string text);
    void draw(CDrawContext* context) override;
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A button with a centred title; the default button has a dark outline. A release over the
// button after a press on it calls onClick.
class PushButton final : public CView {
public:
    PushButton(const CRect& size, std::string title, int id, bool isDefault);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;

    int id() const { return id_; }
    bool isDefault() const { return isDefault_; }
    std::function<void(int id)> onClick;

private:
    std::string title_;
    int id_;
    bool isDefault_;
    bool pressed_ = false;
    bool armed_ = false;  // the press began on the button
};

}  // namespace standalone
