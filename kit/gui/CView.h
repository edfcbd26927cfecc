#pragma once
// The base of everything the kit shows. A view's rectangle (`size`) and its mouseable area are in
// its parent container's coordinates, and so are the points of the events it receives; a
// container passes points on to its children shifted by its own top-left corner.

#include "kit/gui/GuiTypes.h"
#include "kit/vst2/AEffect.h"

#include <cstdint>
#include <vector>

class CBitmap;
class CDrawContext;
class CFrame;
class CDragContainer;

// What notify() answers.
enum CMessageResult : std::int32_t {
    kMessageUnknown = 0,
    kMessageNotified = 1,
};

// Messages the kit sends with notify().
inline constexpr const char* kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";
inline constexpr const char* kMsgLooseFocus = "LooseFocus";

// The kinds of dragged data a drag container reports for an item.
enum DropKind : std::int32_t {
    kDropFile = 0,    // a file path
    kDropText = 1,    // UTF-8 text
    kDropBinary = 3,  // a block of bytes
};

class CView {
public:
    explicit CView(const CRect& size);
    virtual ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // -- drawing -------------------------------------------------------------------------------
    // Draws the whole view (the base draws its background bitmap, if any).
    virtual void draw(CDrawContext* context);
    // Draws the part of the view inside update (parent coordinates); the base draws all of it.
    virtual void drawRect(CDrawContext* context, const CRect& update);
    // Whether the view needs drawing for a repaint of update.
    virtual bool checkUpdate(const CRect& update) const { return update.rectOverlap(size); }
    virtual bool isDirty() const { return dirty; }
    // Marking a view dirty counts as a change (changeCount).
    virtual void setDirty(bool value = true) {
        dirty = value;
        if (value) noteChange();
    }
    // How many times, process-wide, anything was done that can make a view need drawing: a view
    // marked dirty, a control's value written, a label's text handed over from another thread.
    // A frame that saw the same count at its last look at the tree has nothing new to find there.
    // Any thread may read or count.
    static std::uint64_t changeCount();
    static void noteChange();
    // Whether the view holds a change that only its drawing applies (a position handed over
    // from another thread): the frame's walk after a counted change draws it as a dirty one.
    virtual bool hasPendingDrawing() const { return false; }
    // Asks the frame to repaint the view's rectangle (or rect, in parent coordinates).
    virtual void invalid();
    virtual void invalidRect(const CRect& rect);

    // -- mouse ---------------------------------------------------------------------------------
    virtual CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const std::int32_t& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const std::int32_t& buttons);
    // The base: a vertical step goes to the axis-less form, which does nothing.
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const std::int32_t& buttons);
    virtual bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons);

    // -- drag and drop -------------------------------------------------------------------------
    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);
    // The picture shown while this view's content is dragged (none by default; owned by the
    // caller's reference count).
    virtual CBitmap* getDragImage();
    // The kinds of dropped data the view takes: by default text, a file, a block, in that order.
    virtual const std::vector<std::int32_t>& getAcceptedDropKinds();

    // -- keys and focus ------------------------------------------------------------------------
    // 1 when the key was used, -1 when not.
    virtual std::int32_t onKeyDown(VstKeyCode& keyCode);
    virtual std::int32_t onKeyUp(VstKeyCode& keyCode);
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    bool wantsFocus() const { return wantsFocus_; }
    void setWantsFocus(bool value) { wantsFocus_ = value; }

    // -- place in the tree ---------------------------------------------------------------------
    // Called when the view joins or leaves a container.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return parentView != nullptr; }
    virtual void parentSizeChanged() {}
    CFrame* getFrame() const { return parentFrame; }
    CView* getParentView() const { return parentView; }
    // Between the parent's coordinates and the frame's.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;
    virtual bool isContainer() const { return false; }

    // -- size and state ------------------------------------------------------------------------
    const CRect& getViewSize() const { return size; }
    CRect& getViewSize(CRect& rect) const { return rect = size; }
    // Moves the mouseable area along when it was the whole view.
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    const CRect& getMouseableArea() const { return mouseableArea; }
    CRect& getMouseableArea(CRect& rect) const { return rect = mouseableArea; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    // The view's rectangle cut to its parents' (parent coordinates).
    virtual CRect getVisibleSize() const;
    // Whether the view takes a press at where (parent coordinates): inside the mouseable area.
    virtual bool hitTest(const CPoint& where, const std::int32_t& buttons = -1);
    void setMouseEnabled(bool value) { mouseEnabled = value; }
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setVisible(bool value);
    bool isVisible() const { return visible; }
    void setTransparency(bool value) { transparent = value; }
    bool getTransparency() const { return transparent; }
    // Remembers the bitmap (the previous one is forgotten); null removes it.
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return background; }
    // Offset into the background bitmap where drawing starts.
    void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    virtual CMessageResult notify(CView* sender, const char* message);
    // Kit class names: a view answers "CView".
    virtual bool isTypeOf(const char* name) const;
    // A copy (not attached); views that cannot be copied answer null.
    virtual CView* newCopy() const;

    // Set by containers as they attach a view.
    void setParentFrame(CFrame* frame) { parentFrame = frame; }
    void setParentView(CView* view) { parentView = view; }

protected:
    CRect size;
    CRect mouseableArea;
    CFrame* parentFrame = nullptr;
    CView* parentView = nullptr;
    CBitmap* background = nullptr;
    CPoint backOffset;
    bool dirty = false;
    bool mouseEnabled = true;
    bool transparent = false;
    bool visible = true;

private:
    bool wantsFocus_ = false;
};
