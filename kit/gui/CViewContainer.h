#pragma once
// A view that holds views. The container owns its children: removing one with release (the
// default), removeAll and the destructor delete them.
//
// Mouse: the topmost (last added) visible, mouse-enabled child whose hitTest takes a press gets
// it; when it answers 1 it also gets the moves and the release (3 ends the press there). A press
// on no child answers 2. Wheel steps and drags go to the child under the point. Points are passed
// on shifted by the container's top-left corner.

#include <cstdint>
#include <memory>

#include "kit/gui/CView.h"

class COffscreenContext;

// One node of the child list.
struct CCView {
    CView* pView = nullptr;
    CCView* pNext = nullptr;
    CCView* pPrevious = nullptr;
};

class CViewContainer : public CView {
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    ~CViewContainer() override;

    // Appends the view (it is drawn above the earlier ones); false for null or a view that
    // already has a parent.
    virtual bool addView(CView* view);
    // Inserts the view below `before` (appends when before is no child).
    virtual bool addView(CView* view, CView* before);
    // Takes the view out; with release it is deleted. False when it is no child.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    bool isChild(const CView* view, bool deep) const;
    int getNbViews() const;
    CView* getView(int index) const;
    CCView* getFirstChild() const { return head_; }
    CCView* getLastChild() const { return tail_; }
    // The topmost visible child whose rectangle holds where (parent coordinates of the
    // container); with deep, the deepest such view inside containers. Null when none.
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;

    void setBackgroundColor(const CColor& colour);
    const CColor& getBackgroundColor() const { return backgroundColour_; }
    void setBackgroundOffset(const CPoint& offset) { backgroundOffset_ = offset; }

    void draw(CDrawContext* context) override;
    // Background, then every visible child whose checkUpdate meets update, each clipped to the
    // container and to update.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // The background bitmap, or the background colour unless transparent (container
    // coordinates: update is in the container's own space).
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& update);

    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;

    // Moves the frame's focus to the next (or previous) view that wants focus after oldFocus in
    // this container, depth first; false when there is none after it.
    virtual bool advanceNextFocusView(CView* oldFocus, bool reverse = false);

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isDirty() const override;
    CMessageResult notify(CView* sender, const char* message) override;
    bool isTypeOf(const char* name) const override;
    bool isContainer() const override { return true; }
    CView* newCopy() const override { return nullptr; }

    // Offscreen mode: the container draws its background and children into a picture of its own
    // size (a COffscreenContext, filled with opaque black when made) and copies the updated part
    // of it into the context it is drawn in. What the children leave uncovered keeps what the
    // picture held. The picture is one pixel per point.
    void setOffscreenDrawing(bool on);
    bool getOffscreenDrawing() const { return offscreen_ != nullptr; }
    COffscreenContext* getOffscreenContext() const { return offscreen_.get(); }

    // The child that holds the current press (null when none).
    CView* getMouseDownView() const { return mouseDownView_; }
    // Forgets a press holder (it is being removed or the press was taken away).
    void clearMouseDownView() { mouseDownView_ = nullptr; }

    // How many times a view was added to or removed from the tree this container is the root of
    // (the frame's count is the one that means something): whoever keeps pointers to views of the
    // tree compares it with the count it saw to know whether those may be gone.
    std::uint64_t getTreeGeneration() const { return treeGeneration_; }
    // A container that makes, lays out and drives its children itself (a table's rows and
    // cells): views coming and going below it are not counted in the generation, and whoever
    // indexes the controls of the tree leaves them out.
    void setChildrenPrivate(bool isPrivate) { childrenPrivate_ = isPrivate; }
    bool hasPrivateChildren() const { return childrenPrivate_; }

protected:
    // A child shifted into this container's space.
    CPoint toChild(const CPoint& where) const { return {where.x - size.left, where.y - size.top}; }
    // Gives a newly added view its frame (recursively for containers).
    void adopt(CView* view);
    CView* viewUnder(const CPoint& local, bool mouseOnly) const;
    // After a new size: every child hears parentSizeChanged, and in offscreen mode the picture
    // is replaced by an opaque black one of the new size.
    void afterSizeChange();
    // The background and the children over clip (container coordinates) into context, whose
    // offset is the container's top-left corner.
    void drawContents(CDrawContext* context, const CRect& clip);

    CCView* head_ = nullptr;
    CCView* tail_ = nullptr;
    CColor backgroundColour_ = kBlackCColor;
    CPoint backgroundOffset_;
    CView* mouseDownView_ = nullptr;
    CView* dragView_ = nullptr;                     // the child the current drag is over
    std::unique_ptr<COffscreenContext> offscreen_;  // offscreen mode's picture, or null

private:
    // A child of this container was added or removed: the root of its tree counts it.
    void noteTreeChanged();

    std::uint64_t treeGeneration_ = 0;
    bool childrenPrivate_ = false;
};
