#include "core/Alerts.h"

#include "core/PlugInstanceList.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {
bool gAlertShowing = false;
// Counts the queue's clearings (under the queue's lock), so a box closed after one removes
// nothing.
std::uint64_t gGeneration = 0;
}

bool alertShowing() { return gAlertShowing; }

Alerts& Alerts::instance() {
    static Alerts alerts;
    return alerts;
}

void Alerts::add(const char* caption, const char* text) {
    AlertMessage message{caption ? caption : "", text ? text : ""};
    std::lock_guard guard(*this);
    const auto same = [&message](const AlertMessage& m) {
        return m.caption == message.caption && m.text == message.text;
    };
    const auto waiting = messages.begin() + static_cast<std::ptrdiff_t>(taken_);
    if (std::any_of(waiting, messages.end(), same)) return;
    messages.push_back(std::move(message));
    count_.store(messages.size());
}

void Alerts::showPending() {
    if (count_.load() == 0) return;
    if (gAlertShowing) return;
    // Inside an instance-timer pass the pass shows the boxes itself once it has left every
    // instance (see runInstanceTimerPass).
    if (inInstanceTimerPass()) return;  // called from inside a box's own loop: leave the queue alone
    std::vector<AlertMessage> batch;
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(*this);
        batch = messages;
        generation = gGeneration;
    }
    for (const AlertMessage& m : batch) {
        {
            // The queue's first message is the one on screen from now until its box is closed:
            // it waits no more.
            std::lock_guard guard(*this);
            if (generation != gGeneration || messages.empty()) return;
            taken_ = 1;
        }
        gAlertShowing = true;
        // A message leaves the queue when its box is closed. A box that stays up while the
        // thread goes on (the kit's box in a host's window) is closed from the thread's event
        // handling later; the rest of the batch then waits for the next call after that.
        platform::messageBoxHost().showWarningThen(m.caption, m.text, [generation] {
            gAlertShowing = false;
            Alerts& alerts = Alerts::instance();
            std::lock_guard guard(alerts);
            // Not when the queue was cleared meanwhile: its front is another message then.
            if (generation != gGeneration || alerts.messages.empty()) return;
            alerts.messages.erase(alerts.messages.begin());
            alerts.taken_ = 0;
            alerts.count_.store(alerts.messages.size());
        });
        if (gAlertShowing) return;
    }
}

void Alerts::showWarningBox(const char* caption, const char* text) {
    platform::messageBoxHost().showWarning(caption ? caption : "", text ? text : "");
}

void Alerts::clear() {
    std::lock_guard guard(*this);
    messages.clear();
    taken_ = 0;
    count_.store(0);
    ++gGeneration;
}
