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
    if (whileShown) whileShown(box);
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
