// The warning boxes of the Windows build: the system's message box, owned by no window, with the
// warning icon; the kit's frames install it where Linux has the kit draw its own.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iterator>
#include <string>

#include "kit/gui/KitMessageBox.h"
#include "platform/MessageBox.h"
#include "support/WinDisplay.h"

namespace {

TEST(SystemMessageBox, TheFramesInstallTheSystemsBoxInsteadOfTheKitsWhileAWindowIsOpen) {
    platform::setMessageBoxHost(nullptr);
    ASSERT_NE(platform::systemMessageBox(), nullptr);
    // Only the frame's pointer is kept: no window is needed to count as open here.
    CFrame* const frame = nullptr;
    KitMessageBox::frameOpened(frame);
    EXPECT_EQ(&platform::messageBoxHost(), platform::systemMessageBox());
    KitMessageBox::frameClosed(frame);
    EXPECT_NE(dynamic_cast<platform::StderrMessageBox*>(&platform::messageBoxHost()), nullptr)
        << "the last frame closed and the standard-error default is not back";

    // A host installed by the program stays as it is.
    platform::ScriptedMessageBox scripted;
    platform::setMessageBoxHost(&scripted);
    KitMessageBox::frameOpened(frame);
    EXPECT_EQ(&platform::messageBoxHost(), &scripted);
    KitMessageBox::frameClosed(frame);
    EXPECT_EQ(&platform::messageBoxHost(), &scripted);
    platform::setMessageBoxHost(nullptr);
}

// The box of a worker thread, found by its caption among the dialogs.
TEST(SystemMessageBox, AWarningBoxHasNoOwnerTheWarningIconItsTextsAndAnOkButton) {
    if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    constexpr const wchar_t* kCaption = L"Qorvane Box Test";
    auto shown = std::async(std::launch::async, [] {
        platform::systemMessageBox()->showWarning("Qorvane Box Test",
                                                  "Error: something went wrong.");
    });
    HWND box = nullptr;
    const auto idle = [] { wintest::pumpMessages(20); };
    ASSERT_TRUE(wintest::waitUntil(
        [&] { return (box = FindWindowW(L"#32770", kCaption)) != nullptr && IsWindowVisible(box); },
        idle))
        << "no box came up";
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    // Its children: the text, an icon (the system's warning icon) and one button, OK.
    struct Children {
        bool text = false;
        HICON icon = nullptr;
        int buttons = 0;
        bool ok = false;
    } children;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            auto* c = reinterpret_cast<Children*>(data);
            wchar_t className[32] = {};
            wchar_t text[128] = {};
            GetClassNameW(child, className, int(std::size(className)));
            GetWindowTextW(child, text, int(std::size(text)));
            if (_wcsicmp(className, L"Static") == 0) {
                if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                    c->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                else if (std::wstring(text) == L"Error: something went wrong.")
                    c->text = true;
            } else if (_wcsicmp(className, L"Button") == 0 && IsWindowVisible(child)) {
                ++c->buttons;
                if (GetDlgCtrlID(child) == IDOK) c->ok = true;
            }
            return TRUE;
        },
        LPARAM(&children));
    EXPECT_TRUE(children.text) << "the text is not shown";
    // IDI_WARNING, which the headers give as a narrow resource name.
    EXPECT_EQ(children.icon, LoadIconW(nullptr, MAKEINTRESOURCEW(32515))) << "not the warning icon";
    EXPECT_EQ(children.buttons, 1);
    EXPECT_TRUE(children.ok);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "OK did not close the box";
}

}  // namespace
