/*
 * Shows warnings in a modal Windows message box without an owner window, so showWarning() returns
 * only once the user has closed it. A caption or text that does not convert to UTF-16 sends both,
 * unchanged, to the StderrMessageBox instead.
 */
#include <windows.h>

#include "platform/MessageBox.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

class WindowsMessageBox final : public MessageBoxHost {
public:
    void showWarning(const std::string& caption, const std::string& text) override {
        std::wstring wideCaption;
        std::wstring wideText;
        if (!win32::toWide(caption, wideCaption) || !win32::toWide(text, wideText)) {
            // Not text Windows can show as it is: kept rather than shown altered.
            fallback_.showWarning(caption, text);
            return;
        }
        ::MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(),
                      MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    }

private:
    StderrMessageBox fallback_;
};

}  // namespace

// The box is made on the first call and shared by later ones; callers must not delete it.
MessageBoxHost* systemMessageBox() {
    static WindowsMessageBox box;
    return &box;
}

}  // namespace platform
