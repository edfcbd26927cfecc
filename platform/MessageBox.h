#pragma once
// Warning boxes. The program sets the host that shows them; until then they go to standard
// error. Tests install a scripted host.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;
    // Shows a warning box and returns when the user has closed it.
    virtual void showWarning(const std::string& caption, const std::string& text) = 0;
    // Shows a warning box and calls `answered` once the user has closed it. A host that can keep
    // the box up without waiting for the user (the kit's box in a host's window) returns at once
    // and calls `answered` later, on the calling thread, from that thread's event handling; the
    // others (this default) show the box as showWarning does and call it before they return.
    virtual void showWarningThen(const std::string& caption, const std::string& text,
                                 std::function<void()> answered) {
        showWarning(caption, text);
        if (answered) answered();
    }
};

// Writes "caption: text" to standard error.
class StderrMessageBox final : public MessageBoxHost {
public:
    void showWarning(const std::string& caption, const std::string& text) override;
};

// Records every box; while a box is "up" it runs the optional script, standing in for whatever
// the user's desktop does meanwhile (timers firing, other threads adding messages). With
// `staysUp` a box of showWarningThen stays up after the call returns, as the kit's box in a
// host's window does, until answer() closes the oldest one.
class ScriptedMessageBox final : public MessageBoxHost {
public:
    struct Shown {
        std::string caption;
        std::string text;
    };
    std::function<void(const Shown&)> whileShown;
    bool staysUp = false;

    void showWarning(const std::string& caption, const std::string& text) override;
    void showWarningThen(const std::string& caption, const std::string& text,
                         std::function<void()> answered) override;
    std::vector<Shown> shown() const;
    // Boxes of showWarningThen that are still up.
    std::size_t up() const;
    // Closes the oldest box that is up (calls its `answered`); false when none is.
    bool answer();

private:
    mutable std::mutex lock_;
    std::vector<Shown> shown_;
    std::vector<std::function<void()>> up_;
};

// The system's own warning box where it has one, else nullptr. Windows: a message box of no
// owner window with the warning icon and an OK button (MessageBoxW); text that is not valid UTF-8
// goes to standard error instead. Linux has none: its programs draw their own boxes.
MessageBoxHost* systemMessageBox();

// The process's message-box host (standard error unless one was installed).
MessageBoxHost& messageBoxHost();
// Installs a host (nullptr restores standard error). The host must outlive its use.
void setMessageBoxHost(MessageBoxHost* host);

}  // namespace platform
