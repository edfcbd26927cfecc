/*
 * Gives a modal job one window and a software picture to draw in. The constructor settles which
 * connection is used, open() creates the picture and the window, and from then on window events
 * come in through handle(), which answers exposures itself and passes the rest to onEvent.
 * invalid_ links the owner to the drawing: a changed state sets it, redraw() clears it and runs
 * the draw callback. A modal owner calls open() and then runUntil(); a modeless one calls open()
 * and returns to its loop.
 */
#include "kit/gui/KitModalWindow.h"

#include <algorithm>

#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "platform/ModalEnd.h"
#include "platform/Window.h"

// A frame without an open window or a connection is treated like no frame: frame_ stays null, no
// lock is taken, and open() makes a connection of its own.
KitModalWindow::KitModalWindow(CFrame* frame, Mode mode) : modeless_(mode == Mode::Modeless) {
    if (frame && frame->isOpen() && frame->getConnection()) {
        frame_ = frame;
        // The frame's loop goes on while a modeless window is up: it holds no lock across it.
        if (!modeless_) frameLock_ = std::unique_lock(frame->getViewLock());
        connection_ = frame->getConnection();
    }
}

void KitModalWindow::invalid() {
    invalid_ = true;
    if (modeless_ && window_) redraw();
}

// Focus goes back while the window still exists, and the flush comes last so that it covers the
// hiding and the destruction. The lock and an own connection are members declared before window_,
// so they outlast it.
KitModalWindow::~KitModalWindow() {
    if (window_) {
        window_->giveBackFocus();
        window_->hide();
        window_.reset();
        connection_->flush();
    }
}

bool KitModalWindow::open(const std::string& title, int width, int height) {
    if (window_ || width < 1 || height < 1) return false;
    if (!connection_) {
        ownConnection_ = platform::openWindowConnection();
        if (!ownConnection_) return false;
        connection_ = ownConnection_.get();
    }

    // Centred over the frame's window; else on the monitor of the pointer.
    platform::WindowRect monitor;
    int centreX = 0;
    int centreY = 0;
    if (frame_) {
        const platform::WindowRect owner = frame_->getWindow()->screenRect();
        const CRect& frameSize = frame_->getViewSize();
        centreX = owner.x + int(frameSize.width()) / 2;
        centreY = owner.y + int(frameSize.height()) / 2;
        monitor = connection_->monitorAt(centreX, centreY);
    } else {
        int x = 0;
        int y = 0;
        std::int32_t buttons = 0;
        connection_->lastPointer(x, y, buttons);
        monitor = connection_->monitorAt(x, y);
        centreX = monitor.x + monitor.width / 2;
        centreY = monitor.y + monitor.height / 2;
    }
    platform::WindowOptions options;
    options.title = title;
    options.rect.width = width;
    options.rect.height = height;
    // With a monitor from 0 to 1920, a width of 400 and a centre at 1850, the left edge would be
    // 1650; min cuts it to 1520. The outer max comes last, so a window wider than the monitor
    // keeps its left edge visible.
    options.rect.x =
        std::max(monitor.x, std::min(centreX - width / 2, monitor.x + monitor.width - width));
    options.rect.y =
        std::max(monitor.y, std::min(centreY - height / 2, monitor.y + monitor.height - height));
    options.transientFor = frame_ ? frame_->getSystemWindow() : 0;
    options.closeButton = true;

    picture_ = std::make_unique<CBitmap>(width, height);
    if (!picture_->hasPixels()) {
        picture_.reset();
        return false;
    }
    picture_->setNoAlpha(true);
    window_ = connection_->createWindow(options);
    if (!window_) {
        picture_.reset();
        return false;
    }
    window_->onEvent = [this](const platform::WindowEvent& event) { handle(event); };
    invalid_ = true;
    window_->show();
    // Without a window manager the window is viewable at once and takes the focus here; with
    // one it takes it at its first exposure.
    window_->takeFocus();
    connection_->flush();
    return true;
}

void KitModalWindow::redraw() {
    invalid_ = false;
    if (!picture_ || !window_) return;
    {
        CDrawContext context(picture_.get());
        if (draw) draw(context);
    }
    window_->present(picture_->getPixels(), picture_->getWidth(), picture_->getHeight(),
                     picture_->getStride(), {{0, 0, picture_->getWidth(), picture_->getHeight()}});
    connection_->flush();
}

void KitModalWindow::handle(const platform::WindowEvent& event) {
    if (event.type == platform::WindowEventType::Expose) {
        if (!focusTaken_) {
            focusTaken_ = true;
            window_->takeFocus();
        }
        if (invalid_) {
            redraw();
        } else if (picture_) {
            window_->present(picture_->getPixels(), picture_->getWidth(), picture_->getHeight(),
                             picture_->getStride(), {event.rect});
            connection_->flush();
        }
        return;
    }
    // A copy: the owner may destroy this window from its handler.
    if (const auto handler = onEvent) handler(event);
}

void KitModalWindow::runUntil(const std::function<bool()>& done) {
    if (!window_) return;
    while (true) {
        // Drawing comes before the end test, so a last change made by a handler is still shown
        // when done() already answers true.
        if (invalid_) redraw();
        if (done() || platform::modalEndRequested()) return;
        if (frame_)
            frame_->runModalRound(100);
        else
            connection_->waitAndDispatch(100);
    }
}
