#pragma once
// The root of a view tree, shown in a window. A frame opened with a platform::WindowParent opens
// its own window connection and a window (a child of the host's window, or a top-level one),
// draws dirty views into its back buffer at idle and shows it; every event from the window
// enters the tree under the frame's view lock. A frame without a parent has no window: its tree
// draws offscreen (drawInto), which is how tests and screenshots draw it.
//
// The view lock: one recursive mutex per frame. Every event entering the tree, the editor's idle
// and the wheel-gesture end take it. Nothing holding it waits for a thread that needs it.

#include "kit/gui/CViewContainer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WakeEvent.h"  // WaitHandle

namespace platform {
class RunLoop;
class Window;
class WindowConnection;
struct WindowEvent;
struct WindowParent;
}  // namespace platform

class VSTGUIEditorInterface;
class CDropSource;
class EntryField;

class CFrame : public CViewContainer {
public:
    // parent: what the host's editor open() gave (a platform::WindowParent*), or null for a frame
    // without a window. The platform flag is kept for the callers and means nothing here.
    CFrame(const CRect& size, void* parent, VSTGUIEditorInterface* editor,
           bool platformFlag = false);
    ~CFrame() override;

    // Whether the frame has its window (false when the display refused it).
    bool isOpen() const { return window_ != nullptr; }
    // The window's id (the X window id), or 0.
    unsigned long getSystemWindow() const;
    VSTGUIEditorInterface* getEditor() const { return editor_; }
    // Layout units per window pixel of the frame's drawing (1 for the kit's own frame).
    virtual float getFrameScale() const { return 1.0f; }
    std::recursive_timed_mutex& getViewLock() { return viewLock_; }
    // The loop of the GUI thread: the one given at open, or set by the caller.
    platform::RunLoop* getRunLoop() const { return runLoop_; }
    void setRunLoop(platform::RunLoop* loop);
    // Makes the frame's loop check for the end of the open wheel gesture until it has ended.
    void startWheelGestureTimer();
    platform::WindowConnection* getConnection() const { return connection_.get(); }
    platform::Window* getWindow() const { return window_.get(); }

    // -- focus and modality --------------------------------------------------------------------
    // The previous focus view gets looseFocus, the new one takeFocus.
    virtual void setFocusView(CView* view);
    CView* getFocusView() const { return focusView_; }
    // The focus view while the window has the keyboard focus, else null.
    CView* getActiveFocusView() const { return windowActive_ ? focusView_ : nullptr; }
    // While a modal view is set, mouse and wheel events go only to it.
    void setModalView(CView* view) { modalView_ = view; }
    CView* getModalView() const { return modalView_; }
    // Focus moves to the next view that wants it (Tab; previous with reverse).
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false) override;

    // "LooseFocus" clears the focus view.
    CMessageResult notify(CView* sender, const char* message) override;

    // -- drawing -------------------------------------------------------------------------------
    void setBackgroundColor(const CColor& colour) { CViewContainer::setBackgroundColor(colour); }
    void invalid() override;
    // rect in frame coordinates.
    void invalidRect(const CRect& rect) override;
    // Invalidates every dirty view (walking the whole tree).
    virtual void invalidateDirtyViews();
    void drawRect(CDrawContext* context, const CRect& update) override;
    // Redraws the dirty views and the invalid area into the back buffer and shows the changed
    // rectangles in the window. The tree is walked for dirty views only when something was
    // marked dirty since the last walk (CView::changeCount) or that walk found any.
    virtual void idle();
    // How many times idle walked the tree for dirty views (tests count them).
    std::uint64_t dirtyWalks() const { return dirtyWalks_; }
    // Draws the whole tree into context (offscreen).
    void drawInto(CDrawContext* context);
    // The back buffer (the window's picture), made at the first drawing or exposure.
    CBitmap* getBackBuffer() const { return backBuffer_.get(); }

    // -- window --------------------------------------------------------------------------------
    virtual bool setSize(float width, float height);
    virtual bool setPosition(float x, float y);
    // Frame coordinates of the pointer, and its buttons and modifiers, as last seen.
    virtual void getCurrentMouseLocation(CPoint& where) const;
    std::int32_t getCurrentMouseButtons() const;
    void setCursor(CCursorType type);
    // Counts like the system's cursor display count: show adds 1, hide subtracts 1; the pointer
    // is hidden while the count is below 0. Answers the new count.
    int showCursor(bool show);
    // Pointer position on the screen, and moving it there.
    bool getScreenMouseLocation(int& x, int& y) const;
    void setScreenMouseLocation(int x, int y);
    // The monitor the window is on (screen coordinates); the frame's size without a window.
    CRect getMonitorRect() const;
    // Screen position of the frame's top-left corner.
    CPoint getScreenPosition() const;

    // -- drag and drop -------------------------------------------------------------------------
    // Runs an in-process drag of source (FrameDrag.h): the image (dragBitmap, else the frame's
    // getDragImage, which the drag then forgets) follows the pointer with its top-left corner at
    // the pointer plus offset; the frames under the pointer whose drop is active get
    // onDragEnter/onDragMove/onDragLeave, and at the release onDrop. Escape cancels. The drag
    // takes the button's release, so a view that starts it from a press answers 3. Clears the
    // drag view at the end. Answers kDragMoved when a view took the drop, kDragCopied when it
    // took it with Alt held at the release, kDragRefused otherwise (cancelled, nothing took it,
    // no pointer grab), kDragError for no source or while another drag runs.
    CDragResult doDrag(CDropSource* source, const CPoint& offset = CPoint(),
                       CBitmap* dragBitmap = nullptr);
    void setDragView(CView* view) { dragSourceView_ = view; }
    CView* getDragView() const { return dragSourceView_; }
    CBitmap* getDragImage() override;
    const std::vector<std::int32_t>& getAcceptedDropKinds() override;
    void setDropActive(bool active) { dropActive_ = active; }
    bool isDropActive() const { return dropActive_; }

    // -- events from the window (or a test) -----------------------------------------------------
    // Each takes the view lock. Points are frame coordinates.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    std::int32_t onKeyUp(VstKeyCode& keyCode) override;
    // A key press with the UTF-8 text the input method made of it (what the window delivers):
    // an open entry field gets it first, then onKeyDown.
    std::int32_t deliverKeyDown(VstKeyCode& keyCode, const std::string& text);
    // The pointer left the window: the view under it gets onMouseExited.
    void onMouseLeftWindow();
    // The press ends without its release (grab, focus or window lost): the view that holds a
    // press answered 1 gets its one onMouseUp at the last position.
    void releasePendingPress();
    // Translates one window event into the calls above.
    void handleWindowEvent(const platform::WindowEvent& event);
    // A window pixel position as a position of the tree: the same for the kit's frame; a frame
    // that draws its tree scaled converts. The event operations above convert for themselves;
    // handleWindowEvent uses this for what it routes past them (the entry field, the pointer's
    // entry).
    virtual void windowPointToFrame(CPoint&) const {}

    // -- the open entry field of a text edit (set by the field itself) ------------------------
    // While a field is open it gets every key press before the views, the window's presses
    // inside it (and the moves and release that follow) and the window's loss of the keyboard
    // focus, and the window holds the keyboard focus. The focus goes back at the next idle after
    // the field closed, so moving from one field to the next keeps it.
    void setEntryField(EntryField* field);
    EntryField* getEntryField() const { return entryField_; }

    // What a top-level window's close button does (default: nothing but the release of a press).
    std::function<void()> onWindowClose;

    bool isTypeOf(const char* name) const override;
    CView* getMouseOverView() const { return mouseOverView_; }
    // A view is leaving the tree: the frame forgets every reference to it.
    void viewRemoved(CView* view);

    // One round of a modal loop (pop-up menu, message box, dialog, drag), run on the GUI thread
    // with the view lock held: waits up to timeoutMs for events of this frame's connection and
    // delivers them. Meanwhile the frame's own window, and every other open frame of the process,
    // only repaint exposures from their back buffers; their other events are dropped. The modal
    // job's own windows (on this connection) get all their events.
    void runModalRound(int timeoutMs);
    bool inModalLoop() const { return modalDepth_ > 0; }
    // A window of a modal job (a pop-up menu's level) that lay over this frame's window has gone:
    // the window shows its picture again over area (window pixels) now, without waiting for the
    // modal loop to end. Called on the GUI thread with the view lock held. This frame presents
    // its back buffer there, as for an exposure.
    virtual void showAgainAfterModalWindow(const CRect& area);
    // Within a modal loop that changes views (a drag's drop marks, a table scrolled under it),
    // where the editor's idle does not run: draws what changed since the last drawing and shows
    // it now. Called on the GUI thread with the view lock held.
    virtual void showChangesInModalLoop();

    // Every frame of the process whose window is open (drag targets, the modal loops' repaints).
    static std::vector<CFrame*> openFrames();

protected:
    bool openWindow(const platform::WindowParent& parent);
    void closeWindow();
    void presentDirty();
    // The drawing of idle: the dirty views and the invalid area drawn and shown.
    void drawChanges();
    // The back buffer at the frame's size (made, or made again for a new size, with the whole
    // frame invalid then); false when it cannot be had.
    bool sizeBackBuffer();
    void unwatchConnection();
    void updateMouseOver(const CPoint& where, std::int32_t buttons);

    VSTGUIEditorInterface* editor_;
    std::recursive_timed_mutex viewLock_;
    platform::RunLoop* runLoop_ = nullptr;
    std::uint64_t wheelTimer_ = 0;
    platform::WaitHandle watchedFd_ = platform::kNoWaitHandle;  // what the run loop watches
    std::unique_ptr<platform::WindowConnection> connection_;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<CBitmap> backBuffer_;
    CRect invalidArea_;  // frame coordinates; empty when nothing to repaint
    // The change count idle's last walk for dirty views started at, and whether that walk found
    // any (then the next idle walks again).
    std::uint64_t walkedChanges_ = 0;
    bool walkFoundDirty_ = true;
    std::uint64_t dirtyWalks_ = 0;
    std::vector<CRect> presentRects_;
    // While idle dispatches: exposures wait for its drawing, shown once after it.
    bool deferExposures_ = false;
    CView* focusView_ = nullptr;
    CView* modalView_ = nullptr;
    CView* mouseOverView_ = nullptr;
    CView* dragSourceView_ = nullptr;
    EntryField* entryField_ = nullptr;
    bool entryFieldPress_ = false;     // a window press went to the entry field
    bool focusReturnPending_ = false;  // a field closed: give the keyboard focus back at idle
    bool dropActive_ = false;
    bool windowActive_ = false;
    bool pressPending_ = false;  // a press answered 1 waits for its release
    CView* modalPressView_ = nullptr;  // the modal view holds the pending press
    CPoint lastWhere_;
    // Screen position of the window's top-left corner, learnt from pointer events; read by any
    // thread.
    std::atomic<int> originX_{0};
    std::atomic<int> originY_{0};
    std::int32_t lastButtons_ = 0;
    int modalDepth_ = 0;  // modal loops running on this frame
    int cursorCount_ = 0;
    int windowX_ = 0;  // the window's position in its parent (or on the screen)
    int windowY_ = 0;
    CCursorType cursorType_ = kCursorDefault;
};
