#include "kit/gui/CTextEdit.h"

#include <cstring>
#include <string>

#include "kit/gui/CFrame.h"

std::atomic<bool> CTextEdit::drawsItself_{true};

void CTextEdit::setEntryFieldDrawsItself(bool value) {
    drawsItself_.store(value);
}
bool CTextEdit::entryFieldDrawsItself() {
    return drawsItself_.load();
}

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, std::int32_t tag,
                     const char* text, CBitmap* background, std::int32_t style)
    : CParamDisplay(size, background, style) {
    this->listener = listener;
    this->tag = tag;
    setText(text);
    setWantsFocus(true);
}

CTextEdit::~CTextEdit() {
    // Normally closed when the view left the tree; a field still open only leaves its frame.
    std::lock_guard guard(fieldLock_);
    field_.reset();
}

void CTextEdit::draw(CDrawContext* context) {
    // The frame may draw on another thread than the one that closes the field.
    std::unique_lock guard(fieldLock_);
    if (field_) {
        if (context && drawsItself_.load()) field_->draw(context, size);
        setDirty(false);
        return;
    }
    guard.unlock();
    drawText(context, text);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton) || !getFrame()) return kMouseEventNotHandled;
    if (field_) {
        CPoint inFrame = where;
        localToFrame(inFrame);
        field_->onMouseDown(inFrame, buttons);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    beginEdit();
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::beginEdit() {
    ++editDepth_;
    // The base moves the frame's focus here, which calls takeFocus: that one opens no field.
    inBeginEdit_ = true;
    CParamDisplay::beginEdit();
    inBeginEdit_ = false;
}

void CTextEdit::endEdit() {
    if (editDepth_ > 0) --editDepth_;
    CParamDisplay::endEdit();
}

void CTextEdit::takeFocus() {
    if (field_ || inBeginEdit_) return;
    CFrame* frame = getFrame();
    if (!frame) return;
    // One field per frame: another one open (its owner not the focus view) closes unchanged.
    if (EntryField* other = frame->getEntryField()) {
        other->getOwner().setEntryCommitted(false);
        other->getOwner().looseFocus();
    }
    entryCommitted_ = false;
    if (editDepth_ == 0) beginEdit();
    if (field_ || getFrame() != frame) return;
    auto field = std::make_unique<EntryField>(*this, *frame, std::string_view(text));
    {
        std::lock_guard guard(fieldLock_);
        field_ = std::move(field);
    }
    setDirty(true);
}

void CTextEdit::looseFocus() {
    if (!field_) return;
    CFrame* frame = getFrame();
    // The frame's focus and the field go together: clearing the focus calls this again.
    if (frame && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);
        return;
    }
    closeEntryField();
}

void CTextEdit::closeEntryField() {
    std::unique_ptr<EntryField> field;
    {
        std::lock_guard guard(fieldLock_);
        field = std::move(field_);
    }
    if (!field) return;
    const std::string typed = field->getText();
    field.reset();
    if (entryCommitted_ && typed != text) {
        setText(typed.c_str());
        if (listener) listener->valueChanged(this);
    }
    setDirty(true);
    if (editDepth_ > 0) endEdit();
}

void CTextEdit::entryFieldAction(EntryFieldAction action) {
    CFrame* frame = getFrame();
    entryCommitted_ = action != EntryFieldAction::Cancel;
    // Moving the focus on closes this field through looseFocus.
    if (frame && (action == EntryFieldAction::Next || action == EntryFieldAction::Previous))
        frame->advanceNextFocusView(this, action == EntryFieldAction::Previous);
    if (!field_) return;
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    else
        looseFocus();
}

bool CTextEdit::getEntryFieldState(EntryField::State& state) const {
    std::lock_guard guard(fieldLock_);
    if (!field_) return false;
    state = field_->state();
    return true;
}

bool CTextEdit::removed(CView* parent) {
    if (field_) {
        entryCommitted_ = false;
        closeEntryField();
    }
    return CParamDisplay::removed(parent);
}

void CTextEdit::setVisible(bool value) {
    if (!value && field_) entryFieldAction(EntryFieldAction::Cancel);
    CParamDisplay::setVisible(value);
}

bool CTextEdit::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CTextEdit") == 0) || CParamDisplay::isTypeOf(name);
}
