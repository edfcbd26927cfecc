#pragma once
// Two parameter texts with a separator between them ("value = value"), each as wide as its
// text: every draw re-lays the three out when the first text's width changed, moving the
// separator and the second text by the difference. While a press is going on the texts only
// widen (a drag that shortens the text does not pull the others under the pointer); the next
// draw after the release narrows them. Neither text drags with a plain press (coarse scale 0);
// a fine drag moves 0.1 per 400 pixels and the default click toggles with the last value.
//
// Threads: the re-layout runs in drawRect under the frame's view-tree lock, so it never meets a
// press (which arrives under the same lock). A double-click marks entryPending while it is
// handed to the child, and no re-layout runs while an entry field is open.

#include <cstdint>

#include "core/AtomicFlag.h"
#include "faces/CGViewContainer.h"

class CControlListener;
class CStaticTextLabel;
class CTTText;
class VGEditor;
struct TrueTypeFont;

class nDualCTTText : public CGViewContainer {
public:
    // separator null: " = ".
    nDualCTTText(const CRect& size, CControlListener* listener, std::int32_t firstTag,
                 std::int32_t secondTag, CFrame* frame, VGEditor* editor, TrueTypeFont* font,
                 const char* separator);
    // Deletes the children when they were never added (the container was never attached).
    ~nDualCTTText() override;
    nDualCTTText(const nDualCTTText&) = delete;
    nDualCTTText& operator=(const nDualCTTText&) = delete;

    // Re-lays out (see above), then draws unless hidden.
    void drawRect(CDrawContext* context, const CRect& update) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    // Adds the separator, the first and the second text (once).
    bool attached(CView* parent) override;
    bool isTypeOf(const char* name) const override;

    // Makes the three children over size (container coordinates from 0); answers the second
    // text.
    virtual CTTText* build(const CRect& size, CControlListener* listener, std::int32_t firstTag,
                           std::int32_t secondTag, CFrame* frame, VGEditor* editor,
                           const char* separator);
    virtual void setValueStep(float stepSize, std::int32_t stepCount);
    virtual void setValues(float value);
    virtual void setDefaultValues(float value);

    CStaticTextLabel* getSeparatorLabel() const { return separatorLabel; }
    CTTText* getFirstText() const { return firstText; }
    CTTText* getSecondText() const { return secondText; }
    TrueTypeFont* getTextFont() const { return font; }
    bool isMouseDown() const { return mouseDown; }
    bool isEntryPending() const { return entryPending; }
    bool isLayoutBusy() const { return layoutBusy.isSet(); }

protected:
    // The re-layout of drawRect (callers hold the view-tree lock).
    void relayout();

    CStaticTextLabel* separatorLabel = nullptr;
    CTTText* firstText = nullptr;
    CTTText* secondText = nullptr;
    TrueTypeFont* font;
    bool mouseDown = false;
    bool entryPending = false;
    AtomicFlag layoutBusy;
    bool childrenAdded = false;
};
