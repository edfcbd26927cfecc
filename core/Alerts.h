#pragma once
// The process-wide queue of messages for the user. Any thread adds (caption, text) pairs; the
// GUI thread shows them one at a time as warning boxes from the editor's idle. A message equal
// to one that waits in the queue (same caption and text) is not queued again: several instances
// meeting the same cause at once tell the user once.

#include "core/PlugBaseMutex.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

struct AlertMessage {
    std::string caption;
    std::string text;
};

class Alerts : public PlugBaseMutex {
public:
    static Alerts& instance();

    // Queues a copy of both texts, unless the same caption and text wait already (a message whose
    // box is on screen or was shown no longer waits). Any thread; null texts are taken as empty.
    void add(const char* caption, const char* text);
    // GUI thread: shows every message that was queued when the call began, in arrival order, and
    // removes each as its box is closed. Returns at once when a box of an earlier call is still
    // on screen; a box that stays up after it was shown (see MessageBoxHost::showWarningThen)
    // ends the call, and the messages after it wait for a call after it was closed.
    void showPending();
    // Shows one box at once.
    static void showWarningBox(const char* caption, const char* text);

    std::size_t pendingCount() const { return count_.load(); }
    // Drops every queued message (tests and shutdown).
    void clear();

private:
    Alerts() = default;

    std::vector<AlertMessage> messages;
    // 1 while the queue's first message is on screen (it waits no more), else 0.
    std::size_t taken_ = 0;
    // Mirrors messages.size() so the first emptiness test needs no lock and sees no torn state.
    std::atomic<std::size_t> count_{0};
};

// True while a box of showPending is on screen (touched by the GUI thread only).
bool alertShowing();
