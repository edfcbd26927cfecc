/*
 * Keeps a control's value in step with what was last drawn, and reports edits to the listener and
 * the editor. Wheel steps are gathered into one gesture for the whole process, held in the globals
 * below: beginWheelEdit opens it, endWheelEdit stamps each step, and the timer check, another
 * control or the destructor ends it. A frame's view lock is taken before gestureLock, and no
 * listener or editor is called while gestureLock is held.
 */
#include "kit/gui/CControl.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "kit/gui/CFrame.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "platform/Clock.h"

namespace {

// The one open wheel gesture of the process. A gesture is opened by the first wheel step of a
// control and ended by the frames' timers 250 ms after its last step, by a step on another
// control, or by the control's destruction. Its endEdit runs under the control's frame's lock.
constexpr std::uint64_t kWheelGestureQuietMs = 250;
std::mutex gestureLock;
CControl* gestureControl = nullptr;   // guarded by gestureLock
std::uint64_t gestureLastStepMs = 0;  // guarded by gestureLock

// Ends the gesture of c if it is still the open one.
void endGestureOf(CControl* c) {
    CFrame* frame = c->getFrame();
    std::unique_lock<std::recursive_timed_mutex> viewLock;
    if (frame) viewLock = std::unique_lock(frame->getViewLock());
    {
        std::lock_guard guard(gestureLock);
        // The caller released gestureLock before coming here, so the gesture may have ended or
        // passed to another control meanwhile. Checking and clearing in one step gives each
        // beginEdit a single endEdit.
        if (gestureControl != c) return;
        gestureControl = nullptr;
    }
    c->endEdit();
    c->inUseWord.store(0);
}

}  // namespace

CControl::CControl(const CRect& size, CControlListener* listener, std::int32_t tag,
                   CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
    if (background) setBackground(background);
}

void CControl::copyControlStateTo(CControl& copy) const {
    copy.value = value;
    copy.vmin = vmin;
    copy.vmax = vmax;
    copy.defaultValue = defaultValue;
    copy.oldValue = oldValue;
    copy.wheelInc = wheelInc;
    copy.mouseableArea = mouseableArea;
    copy.mouseEnabled = mouseEnabled;
    copy.transparent = transparent;
}

CControl::~CControl() {
    bool open = false;
    {
        std::lock_guard guard(gestureLock);
        if (gestureControl == this) {
            gestureControl = nullptr;
            open = true;
        }
    }
    // The subclass part is already destroyed, so an override of endEdit could not run here; the
    // qualified call makes that plain.
    if (open) CControl::endEdit();
    inUseWord.store(1);
}

bool CControl::isDirty() const {
    return oldValue != value || CView::isDirty();
}

void CControl::setDirty(bool val) {
    CView::setDirty(val);
    // The old value only has to differ from the current one: 0.5 gets -1, while a value of -1 gets
    // 0.
    if (val) {
        // Make the value count as changed until it is drawn.
        oldValue = value != -1.0f ? -1.0f : 0.0f;
    } else {
        oldValue = value;
    }
}

void CControl::bounceValue() {
    if (value > vmax)
        value = vmax;
    else if (value < vmin)
        value = vmin;
}

bool CControl::checkDefaultValue(std::int32_t buttons) {
    if ((buttons & (kControl | kLButton)) != (kControl | kLButton)) return false;
    if ((buttons & (kShift | kAlt | kApple | kRButton | kMButton)) != 0) return false;
    value = getDefaultValue();
    // A control already at its default and drawn tells nobody, yet the press still counts as
    // handled.
    if (isDirty() && listener) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
    return true;
}

void CControl::beginEdit() {
    if (listener) listener->controlBeginEdit(this);
    if (CFrame* frame = getFrame()) {
        if (wantsFocus()) frame->setFocusView(this);
        if (VSTGUIEditorInterface* editor = frame->getEditor()) editor->beginEdit(tag);
    }
}

void CControl::endEdit() {
    // The editor is told before the listener, so the listener's begin and end enclose the
    // editor's. The focus taken in beginEdit is not given back.
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor()) editor->endEdit(tag);
    if (listener) listener->controlEndEdit(this);
}

void CControl::beginWheelEdit() {
    CControl* other = nullptr;
    {
        std::lock_guard guard(gestureLock);
        // A later step returns without renewing the time; endWheelEdit does that, so callers must
        // make both calls for each step.
        if (gestureControl == this) return;
        other = gestureControl;
    }
    if (other) endGestureOf(other);
    {
        std::lock_guard guard(gestureLock);
        gestureControl = this;
        // Stamped at the opening too, or a timer check before endWheelEdit would measure from the
        // previous gesture and end this one at once.
        gestureLastStepMs = platform::tickCountMs();
    }
    inUseWord.store(1);
    beginEdit();
    if (CFrame* frame = getFrame()) frame->startWheelGestureTimer();
}

void CControl::endWheelEdit() {
    std::lock_guard guard(gestureLock);
    // A control that has lost the gesture must not prolong another's.
    if (gestureControl == this) gestureLastStepMs = platform::tickCountMs();
}

bool CControl::wheelGestureOpen() const {
    std::lock_guard guard(gestureLock);
    return gestureControl == this;
}

bool CControl::checkWheelGestureEnd(bool force) {
    CControl* c = nullptr;
    {
        std::lock_guard guard(gestureLock);
        c = gestureControl;
        if (!c) return false;
        // With the last step at 1000 ms, a check at 1249 leaves the gesture open and one at 1250
        // ends it.
        if (!force && platform::tickCountMs() - gestureLastStepMs < kWheelGestureQuietMs)
            return true;
    }
    endGestureOf(c);
    std::lock_guard guard(gestureLock);
    // Read again because the callbacks run by endEdit may have opened a new gesture, which still
    // needs the timer.
    return gestureControl != nullptr;
}

void CControl::endWheelGestureOf(const CView* view) {
    CControl* c = nullptr;
    {
        std::lock_guard guard(gestureLock);
        // A null view is refused first, since it would equal the empty gestureControl and pass a
        // null control on.
        if (!view || gestureControl != view) return;
        c = gestureControl;
    }
    endGestureOf(c);
}

bool CControl::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CControl") == 0) || CView::isTypeOf(name);
}

bool offerModifierClick(CView* view, std::int32_t buttons) {
    if (!(buttons & kModifierClickButtons)) return false;
    auto* control = dynamic_cast<CControl*>(view);
    // CModifierClickOffer is not a CView, so this casts across to another base of the same object;
    // a null view or a control without that base makes no offer.
    auto* offer = dynamic_cast<CModifierClickOffer*>(view);
    if (!control || !offer) return false;
    CControlListener* listener = offer->modifierClickListener(*control);
    return listener && listener->controlModifierClicked(control, buttons) != 0;
}
