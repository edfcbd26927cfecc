/*
 * Builds a window from a dialog resource and runs it until one id ends it. The constructor
 * converts the items from dialog units, adds them to the frame as views and puts handle() in front
 * of the frame's own event handler. Buttons, closing keys and the close button all arrive at
 * end(), which records the id in result_, hides the window and calls onEnd. From then on result_
 * keeps the other methods from touching the ended window; it is destroyed with the object.
 */
#include "standalone/program/ProgramDialog.h"

#include <algorithm>

#include "kit/gui/CFrame.h"
#include "platform/Window.h"
#include "standalone/program/DialogControls.h"
#include "standalone/program/PortListView.h"

namespace standalone {

ProgramDialog::ProgramDialog(const DialogResource& resource, platform::RunLoop* loop,
                             unsigned long owner, const platform::WindowRect& ownerRect) {
    const DialogBaseUnits units = dialogBaseUnits();
    const int width = dialogUnitsToPixelsX(resource.width, units);
    const int height = dialogUnitsToPixelsY(resource.height, units);
    platform::WindowParent parent;
    parent.loop = loop;
    parent.title = resource.title;
    parent.transientFor = owner;
    frame_ = std::make_unique<CFrame>(CRect(0, 0, float(width), float(height)), &parent, nullptr);
    frame_->setBackgroundColor(kFaceColour);
    for (const DialogItemResource& item : resource.items) {
        const CRect r = dialogRect(item.x, item.y, item.width, item.height, units);
        switch (item.kind) {
            case DialogItemResource::Kind::Label:
                frame_->addView(new StaticText(r, item.text));
                break;
            case DialogItemResource::Kind::DefaultButton: {
                auto* button = new PushButton(r, item.text, item.id, true);
                // The handlers here and on the window capture this, so they are tied to this
                // object's address and lifetime.
                button->onClick = [this](int id) { end(id); };
                frame_->addView(button);
                break;
            }
            case DialogItemResource::Kind::PortList: {
                auto* list = new PortListView(r);
                frame_->addView(list);
                // Kept beside the frame's ownership so that portList() can find the list by its
                // item id.
                lists_.emplace_back(item.id, list);
                break;
            }
        }
    }
    if (platform::Window* window = frame_->getWindow()) {
        // An owner rectangle without a size leaves the position alone. Otherwise a dialog 600 wide
        // over an owner 800 wide at x 100 goes to 100 + 100 = 200, and never to a negative
        // coordinate.
        if (ownerRect.width > 0 && ownerRect.height > 0) {
            const int x = std::max(0, ownerRect.x + (ownerRect.width - width) / 2);
            const int y = std::max(0, ownerRect.y + (ownerRect.height - height) / 2);
            frame_->setPosition(float(x), float(y));
        }
        // Keys and the close button reach the dialog before its views.
        frameHandler_ = window->onEvent;
        window->onEvent = [this](const platform::WindowEvent& event) { handle(event); };
    }
    frame_->idle();
}

ProgramDialog::~ProgramDialog() {
    // The handler is removed first, so that an event delivered while the frame is being destroyed
    // cannot call into this object.
    if (frame_ && frame_->getWindow()) frame_->getWindow()->onEvent = nullptr;
    frame_.reset();
}

bool ProgramDialog::isOpen() const {
    return frame_ && frame_->isOpen();
}

unsigned long ProgramDialog::windowId() const {
    return frame_ ? frame_->getSystemWindow() : 0;
}

PortListView* ProgramDialog::portList(int id) const {
    for (const auto& [listId, list] : lists_)
        if (listId == id) return list;
    return nullptr;
}

void ProgramDialog::end(int id) {
    if (result_ != 0) return;
    // Set before anything else, so a second end() during the hiding or inside onEnd returns at
    // once. The id must not be 0, which stands for a running dialog.
    result_ = id;
    if (platform::Window* window = frame_ ? frame_->getWindow() : nullptr) {
        if (focusTaken_) window->giveBackFocus();
        // The window is hidden, not destroyed, because end() can be running inside a button's
        // click or the window's event handler.
        window->hide();
    }
    if (onEnd) onEnd(id);
}

void ProgramDialog::idle() {
    if (frame_ && result_ == 0) frame_->idle();
}

void ProgramDialog::raise() {
    // An ended dialog must not be shown again while it waits to be destroyed.
    if (!frame_ || result_ != 0) return;
    if (platform::Window* window = frame_->getWindow()) {
        window->show();
        window->takeFocus();
    }
}

void ProgramDialog::handle(const platform::WindowEvent& event) {
    if (result_ != 0) return;
    using T = platform::WindowEventType;
    if (event.type == T::Close) {
        end(kIdCancel);
        return;
    }
    if (event.type == T::Expose && !focusTaken_) {
        // The keyboard comes with the first exposure: a window must be viewable to take it.
        focusTaken_ = true;
        frame_->getWindow()->takeFocus();
    }
    // The closing keys return here and do not reach the views; other keys go on to the frame.
    if (event.type == T::KeyDown) {
        if (event.virtualKey == VKEY_RETURN || event.virtualKey == VKEY_ENTER) {
            end(kIdOk);  // the default button
            return;
        }
        if (event.virtualKey == VKEY_ESCAPE) {
            end(kIdCancel);
            return;
        }
    }
    if (frameHandler_) frameHandler_(event);
    // The frame's handler may have clicked the button and ended the dialog, so the result is
    // tested again.
    if (result_ == 0) frame_->idle();
}

}  // namespace standalone
