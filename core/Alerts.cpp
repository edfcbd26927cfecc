#include "core/Alerts.h"

#include "core/PlugInstanceList.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <mutex>

namespace {
bool gAlertShowing = false;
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
    {
        std::lock_guard guard(*this);
        batch = messages;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const AlertMessage& m = batch[i];
        {
            std::lock_guard guard(*this);
            taken_ = std::min(i + 1, messages.size());
        }
        gAlertShowing = true;
        platform::messageBoxHost().showWarning(m.caption, m.text);
        gAlertShowing = false;
    }
    std::lock_guard guard(*this);
    messages.erase(messages.begin(),
                   messages.begin() + static_cast<std::ptrdiff_t>(std::min(batch.size(), messages.size())));
    taken_ = 0;
    count_.store(messages.size());
}

void Alerts::showWarningBox(const char* caption, const char* text) {
    platform::messageBoxHost().showWarning(caption ? caption : "", text ? text : "");
}

void Alerts::clear() {
    std::lock_guard guard(*this);
    messages.clear();
    taken_ = 0;
    count_.store(0);
}
