#pragma once
// A row of the setup page: a right-aligned caption (the name followed by "  :") and, right of
// it, a MIDI port menu the editor keeps for its whole life. The row never deletes the menu: it
// lets go of it when it leaves its parent and when it is destroyed, so the menu can move on to
// the next row built for it.

#include <cstdint>

#include "faces/CGViewContainer.h"
#include "faces/iControl.h"

class CControlListener;
class CStaticTextLabel;
class MidiPortSelectMenu;
class VGEditor;
struct TrueTypeFont;

class MidiPortSelectControl : public CGViewContainer, public iControl {
public:
    static constexpr std::uint32_t kCaptionColour = 0xFF808080;
    static constexpr float kRowHeight = 20.0f;

    // caption: null takes the editor's parameter name of the tag, upper-cased. colonX: where the
    // caption ends (container coordinates); 0 puts it at half the width. menu may be null (see
    // setMenu).
    MidiPortSelectControl(const CRect& size, CControlListener* listener, std::int32_t tag,
                          CViewContainer* parentContainer, VGEditor* editor,
                          const TrueTypeFont* font, const char* caption, float colonX,
                          MidiPortSelectMenu* menu);
    // Lets go of the menu (its size and mouse area become empty) before the children go.
    ~MidiPortSelectControl() override;

    // Only when the row has no menu yet: places it right of the caption and adds it.
    void setMenu(MidiPortSelectMenu* newMenu);
    MidiPortSelectMenu* getMenu() const { return menu; }
    CStaticTextLabel* getCaption() const { return caption; }
    float getColonX() const { return colonX; }
    CControlListener* getListener() const { return listener; }
    // Where the menu goes, in the row's coordinates.
    CRect menuRect() const;

    // The container's, then the caption and the menu are children again.
    bool attached(CView* parent) override;
    // The menu is taken out (not deleted) before the row leaves.
    bool removed(CView* parent) override;

    // The kit view and the tag face share these.
    std::int32_t getTag() const override { return tag; }
    void setDirty(bool dirty = true) override { CGViewContainer::setDirty(dirty); }
    void setViewSize(const CRect& rect, bool invalidate = true) override {
        CGViewContainer::setViewSize(rect, invalidate);
    }
    void setMouseableArea(const CRect& rect) override { CGViewContainer::setMouseableArea(rect); }
    void setBackground(CBitmap* bitmap) override { CGViewContainer::setBackground(bitmap); }
    CRect& getViewSize() override { return size; }
    bool isTypeOf(const char* name) const override;

private:
    CStaticTextLabel* caption = nullptr;  // a child, owned by the container
    MidiPortSelectMenu* menu = nullptr;   // not owned
    float colonX;
    CControlListener* listener;
};
