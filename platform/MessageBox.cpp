/*
 * Routes warnings through one process-wide host pointer, which starts at a host writing to
 * standard error. The scripted host records each box, then runs its script; with staysUp it also
 * queues the callbacks until answer() runs them, oldest first.
 */
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace platform {

void StderrMessageBox::showWarning(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void ScriptedMessageBox::showWarning(const std::string& caption, const std::string& text) {
    Shown box{caption, text};
    {
        std::lock_guard guard(lock_);
        shown_.push_back(box);
    }
    // Runs after the lock is released, since the script may call shown(), up() or answer(), which
    // take the same non-recursive mutex.
    if (whileShown) whileShown(box);
}

void ScriptedMessageBox::showWarningThen(const std::string& caption, const std::string& text,
                                         std::function<void()> answered) {
    if (!staysUp) {
        MessageBoxHost::showWarningThen(caption, text, std::move(answered));
        return;
    }
    showWarning(caption, text);
    std::lock_guard guard(lock_);
    // An empty callback becomes a no-op, so the box still counts in up() and answer() can call it.
    up_.push_back(answered ? std::move(answered) : [] {});
}

std::size_t ScriptedMessageBox::up() const {
    std::lock_guard guard(lock_);
    return up_.size();
}

bool ScriptedMessageBox::answer() {
    std::function<void()> answered;
    {
        std::lock_guard guard(lock_);
        if (up_.empty()) return false;
        answered = std::move(up_.front());
        up_.erase(up_.begin());
    }
    // Already off the queue and outside the lock, so the callback may itself show or answer boxes.
    answered();
    return true;
}

std::vector<ScriptedMessageBox::Shown> ScriptedMessageBox::shown() const {
    std::lock_guard guard(lock_);
    return shown_;
}

namespace {
StderrMessageBox gStderrBox;
std::atomic<MessageBoxHost*> gHost{&gStderrBox};
}  // namespace

MessageBoxHost& messageBoxHost() { return *gHost.load(); }

void setMessageBoxHost(MessageBoxHost* host) { gHost.store(host ? host : &gStderrBox); }

}  // namespace platform
