/*
 * Draws a name with an optional glyph after it, and turns presses and wheel steps into tagged
 * updates for the listener. Two tags are kept apart: menuTag goes out with a press, ownTag with a
 * wheel step. The glyph is drawn through a label cache slot, which the destructor has to give
 * back. Both element builders go through makeMenu and differ in text size and colours.
 */
#include "widgets/DynamicMenu.h"

#include <cstring>
#include <mutex>

#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "widgets/DrawingServices.h"

DynamicMenu::DynamicMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                         std::int32_t menuTag, VGEditor* editor, TrueTypeFont* font,
                         std::int32_t alignment, std::int32_t fontSize, std::uint32_t colour)
    : CNameTTText(size, listener, tag, editor, font, alignment, fontSize, colour, false, 1.0, 0.1,
                  0x2E6288u, 0.0f, 0, true),
      menuTag(menuTag),
      ownTag(tag) {
    // Runs after the base constructor, which has to come first because the inherited textSize is
    // read here.
    measureText(font, float(textSize), kGlyph, &glyphWidth, nullptr);
}

DynamicMenu::~DynamicMenu() {
    StaticTextLabelCache::instance().releaseLocked(glyphSlot);
    glyphSlot = nullptr;
}

void DynamicMenu::setShowTriangle(bool on) {
    showTriangle = on;
    setDirty();
}

void DynamicMenu::setTriangleColour(std::uint32_t colour) {
    triangleColour = colour;
    setDirty();
}

void DynamicMenu::draw(CDrawContext* context) {
    CNameTTText::draw(context);
    // With the entry field open the glyph is left out, and the name's width is not measured.
    if (!showTriangle || isEntryFieldOpen()) return;
    float textWidth = 0.0f;
    measureText(font, float(textSize), text, &textWidth, nullptr);
    // For a name 40 wide at left 100 and a glyph 12 wide this spans 145 to 152. Its right edge
    // does not cut the glyph: left-aligned drawText uses the left edge and height, and clips to
    // the context's rectangle.
    const CRect glyph(size.left + textWidth + 5.0f, size.top, size.left + textWidth + glyphWidth,
                      size.bottom);
    ::drawText(context, glyph, font, kGlyph, float(textSize), kTextLeft, true, triangleColour,
               &glyphSlot);
}

CMouseEventResult DynamicMenu::onMouseDown(CPoint& /*where*/, const std::int32_t& /*buttons*/) {
    // Disabled only keeps the keyboard focus away (the compound row disables its menu): the
    // press still asks for the menu.
    if (CControlListener* listener = getListener()) {
        // The update lives on the stack for the length of the call, so the listener must not keep
        // its address.
        CTagUpdate request(menuTag, 0.0f);
        listener->valueChanged(&request);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool DynamicMenu::onWheel(const CPoint& /*where*/, const float& distance,
                          const std::int32_t& /*buttons*/) {
    if (wheelOff) return false;
    CControlListener* listener = getListener();
    // A zero distance or a missing listener opens no gesture, yet the wheel still counts as
    // handled.
    if (distance != 0.0f && listener) {
        beginWheelEdit();
        // Just the direction is passed on: a distance of 3 sends a single kWheelUp.
        CTagUpdate step(ownTag, distance > 0.0f ? kWheelUp : kWheelDown);
        listener->valueChanged(&step);
        endWheelEdit();
    }
    return true;
}

namespace {

DynamicMenu* makeMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                      std::int32_t menuTag, VGEditor* editor, std::int32_t align, float fontSize,
                      std::uint32_t colour, bool showTriangle, std::uint32_t triangleColour) {
    // The size loses its fraction here, 13.7 becoming 13. The menu is returned as a raw pointer
    // for the caller to place.
    auto* menu =
        new DynamicMenu(size, listener, tag, menuTag, editor, getTrueTypeFont("Montserrat-Bold"),
                        align, std::int32_t(fontSize), colour);
    if (showTriangle) {
        menu->setShowTriangle(true);
        menu->setTriangleColour(triangleColour);
    }
    return menu;
}

}  // namespace

DynamicMenu* makeDynamicMenuElement(const CRect& size, CControlListener* listener, std::int32_t tag,
                                    std::int32_t menuTag, VGEditor* editor, std::int32_t align,
                                    bool showTriangle) {
    // The text size is read once, at creation, and passed on by value.
    return makeMenu(size, listener, tag, menuTag, editor, align, standardTextSize.load(),
                    0xFF8BAFC6u, showTriangle, 0xFFBE8F57u);
}

DynamicMenu* makeDynamicHeaderMenuElement(const CRect& size, CControlListener* listener,
                                          std::int32_t tag, std::int32_t menuTag, VGEditor* editor,
                                          std::int32_t align, bool showTriangle) {
    return makeMenu(size, listener, tag, menuTag, editor, align, largeTextSize.load(), 0xFFBE8F57u,
                    showTriangle, 0xFF8BAFC6u);
}

// The null check protects strcmp; other names go on to the base class.
bool DynamicMenu::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "DynamicMenu") == 0) || CControl::isTypeOf(name);
}
