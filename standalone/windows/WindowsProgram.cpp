#include "standalone/windows/WindowsProgram.h"

#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "kit/vst2/AEffect.h"
#include "kit/vst2/AudioEffect.h"
#include "platform/MessageBox.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "standalone/MainWindowRect.h"
#include "platform/win32/GuiText.h"
#include "platform/win32/WideText.h"
#include "standalone/StandaloneMIDI.h"

namespace standalone {

namespace {

using platform::win32::widen;

// Posted to the main window when the clock thread saw a port list change.
constexpr UINT kPortsChangedMessage = WM_APP + 1;
// Sent to the MIDI Setup dialog to refill its lists.
constexpr UINT kRefillMessage = WM_USER + 1;
// Longest resource string the program loads, in characters.
constexpr int kMaxStringChars = 100;
// Longest port name read back from a list item, in characters.
constexpr int kMaxItemChars = 260;

std::wstring loadString(HINSTANCE instance, int id) {
    wchar_t buffer[kMaxStringChars + 1] = {};
    LoadStringW(instance, UINT(id), buffer, kMaxStringChars + 1);
    return buffer;
}

// The program's one instance of everything, reached from the window and dialog procedures.
struct Program {
    const ProductDescription* product = nullptr;
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    std::atomic<HWND> midiSetupDialog{nullptr};
    std::unique_ptr<StandaloneMIDI> host;
    std::unique_ptr<platform::EventLoop> loop;
    platform::WindowParent editorParent;
    bool editorOpen = false;
};
Program gProgram;

AEffect* effect() {
    return gProgram.host ? gProgram.host->effect() : nullptr;
}

// The editor's size, or false when the plug gives none.
bool editorSize(int& width, int& height) {
    AEffect* e = effect();
    ERect* rect = nullptr;
    if (!e || !e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f) || !rect) return false;
    // The rectangle's left and top count as 0.
    width = rect->right;
    height = rect->bottom;
    return width > 0 && height > 0;
}

// Resizes the main window around its centre so that its client area takes the editor's size.
void fitMainWindowToEditor() {
    HWND window = gProgram.mainWindow;
    int width = 0, height = 0;
    if (!window || !editorSize(width, height)) return;
    RECT client{}, frame{};
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    const platform::WindowRect target = windowRectForEditor(
        {int(frame.left), int(frame.top), int(frame.right - frame.left), int(frame.bottom - frame.top)},
        int(client.right - client.left), int(client.bottom - client.top), width, height);
    MoveWindow(window, target.x, target.y, target.width, target.height, TRUE);
}

// ---- The MIDI Setup dialog ------------------------------------------------------------------

void fillPortTree(HWND list, const std::vector<PortListEntry>& entries) {
    TreeView_DeleteAllItems(list);
    HTREEITEM after = TVI_FIRST;
    for (const PortListEntry& entry : entries) {
        std::wstring text = widen(entry.name);
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        insert.item.pszText = text.data();
        insert.item.lParam = LPARAM(entry.index);
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
        insert.item.state = INDEXTOSTATEIMAGEMASK(entry.open ? 2 : 1);
        HTREEITEM item = reinterpret_cast<HTREEITEM>(
            SendMessageW(list, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (!item) break;
        // A list made before its check boxes were switched on takes the state only now.
        TreeView_SetItemState(list, item, INDEXTOSTATEIMAGEMASK(entry.open ? 2 : 1),
                              TVIS_STATEIMAGEMASK);
        after = item;
    }
}

HWND createPortTree(HWND dialog, RECT units, const wchar_t* text, int id) {
    MapDialogRect(dialog, &units);
    HWND list = CreateWindowExW(0, WC_TREEVIEWW, text, WS_CHILD | WS_BORDER | TVS_HASLINES,
                                units.left, units.top, units.right - units.left,
                                units.bottom - units.top, dialog, nullptr, gProgram.instance,
                                nullptr);
    if (!list) return nullptr;
    // Check boxes are switched on after creation, as the control asks.
    SetWindowLongPtrW(list, GWL_STYLE,
                      GetWindowLongPtrW(list, GWL_STYLE) | TVS_CHECKBOXES | TVS_NOHSCROLL |
                          TVS_DISABLEDRAGDROP);
    SetWindowLongPtrW(list, GWLP_ID, id);
    return list;
}

void refillPortTrees(HWND dialog) {
    if (!gProgram.host) return;
    if (HWND inputs = GetDlgItem(dialog, resources::kInputList)) {
        fillPortTree(inputs, gProgram.host->portList(true));
        InvalidateRect(inputs, nullptr, TRUE);
    }
    if (HWND outputs = GetDlgItem(dialog, resources::kOutputList)) {
        fillPortTree(outputs, gProgram.host->portList(false));
        InvalidateRect(outputs, nullptr, TRUE);
    }
}

// A click on a list item's check box: the request for the clock thread and the saved defaults.
void portBoxClicked(HWND list, bool isInput) {
    TVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(list, &hit.pt);
    HTREEITEM item = TreeView_HitTest(list, &hit);
    if (!item || !(hit.flags & TVHT_ONITEMSTATEICON)) return;
    wchar_t text[kMaxItemChars + 1] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = kMaxItemChars;
    data.stateMask = TVIS_STATEIMAGEMASK;
    if (!SendMessageW(list, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data))) return;
    // The item's port place, which may be past the row count: ports without an object have no
    // row. The host checks it against the list as it is now.
    const auto index = static_cast<std::int32_t>(data.lParam);
    if (index < 0) return;
    // The click ticks a clear box and clears a ticked one.
    const bool enable = ((data.state & TVIS_STATEIMAGEMASK) >> 12) == 1;
    // The name goes into the saved defaults: one that does not convert cleanly is not taken.
    std::string name;
    if (!platform::win32::toUtf8(text, name)) return;
    if (gProgram.host) gProgram.host->requestPort(isInput, index, name, enable);
}

INT_PTR CALLBACK midiSetupDialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_INITDIALOG: {
            INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
            if (!InitCommonControlsEx(&controls)) return FALSE;
            HWND inputs = createPortTree(dialog, RECT{10, 20, 290, 112}, L"MIDI Inputs",
                                         resources::kInputList);
            HWND outputs = inputs ? createPortTree(dialog, RECT{10, 132, 290, 232},
                                                   L"MIDI Outputs", resources::kOutputList)
                                  : nullptr;
            if (!inputs || !outputs) return FALSE;
            refillPortTrees(dialog);
            ShowWindow(inputs, SW_SHOW);
            ShowWindow(outputs, SW_SHOW);
            gProgram.midiSetupDialog.store(dialog);
            // While the dialog is up the host compares the port names too, and refills it at
            // once with the system's list as it is now.
            if (gProgram.host) gProgram.host->setPortListShown(true);
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(l);
            const bool input = header->idFrom == UINT_PTR(resources::kInputList);
            if (!input && header->idFrom != UINT_PTR(resources::kOutputList)) return FALSE;
            if (header->code == TVN_SELCHANGEDW || header->code == TVN_SELCHANGEDA) {
                TreeView_SelectItem(header->hwndFrom, nullptr);
            } else if (header->code == NM_CLICK) {
                portBoxClicked(header->hwndFrom, input);
            }
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
                gProgram.midiSetupDialog.store(nullptr);
                if (gProgram.host) gProgram.host->setPortListShown(false);
                EndDialog(dialog, LOWORD(w));
                return TRUE;
            }
            return FALSE;
        case kRefillMessage:
            refillPortTrees(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM w, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

// ---- The main window ------------------------------------------------------------------------

void closeEditor() {
    if (!gProgram.editorOpen) return;
    gProgram.editorOpen = false;
    // The editor goes first, while its window and the plug are still there.
    if (gProgram.host)
        if (AudioEffect* plug = gProgram.host->plug())
            if (AEffEditor* editor = plug->getEditor()) editor->close();
}

// What the program does before it ends: the editor closed, then the plug's state saved and the
// plug closed. The host's shutdown runs once; a second call does nothing and answers true. False
// when the state file could not be written (an alert is queued).
bool closeEditorAndPlug() {
    closeEditor();
    return !gProgram.host || gProgram.host->shutdown();
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_DESTROY:
            closeEditorAndPlug();
            gProgram.mainWindow = nullptr;
            PostQuitMessage(0);
            return 0;
        case WM_QUERYENDSESSION:
            // Nothing to ask: the state is saved without a question when the session ends.
            return TRUE;
        case WM_ENDSESSION:
            // The session ends (log-off, shutdown, restart): once every window has answered, the
            // system ends the process without WM_DESTROY, so the state is saved here as the close
            // saves it. A state file that could not be written says so before the process goes.
            if (w && !closeEditorAndPlug()) Alerts::instance().showPending();
            return 0;
        case WM_PAINT: {
            // The editor covers the client area.
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case resources::kAboutCommand:
                    DialogBoxParamW(gProgram.instance, MAKEINTRESOURCEW(resources::kAboutDialog),
                                    window, aboutDialogProc, 0);
                    return 0;
                case resources::kExitCommand:
                    DestroyWindow(window);
                    return 0;
                case resources::kMidiSetupCommand:
                    DialogBoxParamW(gProgram.instance,
                                    MAKEINTRESOURCEW(resources::kMidiSetupDialog), window,
                                    midiSetupDialogProc, 0);
                    gProgram.midiSetupDialog.store(nullptr);
                    if (gProgram.host) gProgram.host->setPortListShown(false);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            // Where the wheel goes to the window with the keyboard focus (Windows before 10,
            // Wine), the main window gets it for the editor: the editor's window under the
            // pointer takes it, as where the wheel follows the pointer.
            // A child that hands it back up (the system's default) is not asked again.
            static bool forwarding = false;
            const DWORD where = GetMessagePos();
            const POINT at{GET_X_LPARAM(LPARAM(where)), GET_Y_LPARAM(LPARAM(where))};
            HWND under = WindowFromPoint(at);
            if (!forwarding && under && under != window && IsChild(window, under)) {
                forwarding = true;
                const LRESULT result = SendMessageW(under, message, w, l);
                forwarding = false;
                return result;
            }
            break;
        }
        case kPortsChangedMessage:
            if (gProgram.host && gProgram.host->takePortsChanged()) {
                if (HWND dialog = gProgram.midiSetupDialog.load())
                    SendMessageW(dialog, kRefillMessage, 0, 0);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}

void finish() {
    if (gProgram.host) {
        gProgram.host->shutdown();
        gProgram.host->closePorts();
    }
    setInstanceTimerLoop(nullptr, false);
    gProgram.host.reset();
    gProgram.loop.reset();
    shutdownInstanceTimer();
    platform::setMessageBoxHost(nullptr);
}

}  // namespace

int runWindowsProgram(const ProductDescription& product, void* instanceHandle, int showCommand) {
    auto* instance = static_cast<HINSTANCE>(instanceHandle);
    gProgram.product = &product;
    gProgram.instance = instance;
    const std::wstring title = loadString(instance, resources::kTitleString);
    const std::wstring className = loadString(instance, resources::kClassString);

    // The program's alerts: the system's warning boxes, owned by no window, one at a time.
    platform::setMessageBoxHost(platform::systemMessageBox());

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(resources::kIcon));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszMenuName = MAKEINTRESOURCEW(resources::kMenu);
    windowClass.lpszClassName = className.c_str();
    windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(resources::kSmallIcon));
    RegisterClassExW(&windowClass);

    gProgram.mainWindow = CreateWindowExW(
        0, className.c_str(), title.c_str(),
        // Clipping the child: the window's background must not be painted over the editor, which
        // draws only what changed and would not paint that area again.
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
        CW_USEDEFAULT,
        0, CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
    if (!gProgram.mainWindow) {
        Alerts::instance().showPending();
        return 0;
    }

    // The plug's 10 ms timer and the editor's idle run on this thread, from window timers that the
    // message loop below dispatches.
    gProgram.loop = std::make_unique<platform::EventLoop>();
    setInstanceTimerLoop(gProgram.loop.get(), true);
    gProgram.host = std::make_unique<StandaloneMIDI>(product, StandaloneMIDI::Options{});
    gProgram.host->setSizeWindowCallback([](AEffect*) { fitMainWindowToEditor(); });
    HWND mainWindow = gProgram.mainWindow;
    gProgram.host->setPortsChangedCallback(
        [mainWindow] { PostMessageW(mainWindow, kPortsChangedMessage, 0, 0); });
    if (gProgram.host->init() != StartResult::Running) {
        Alerts::instance().showPending();
        DestroyWindow(gProgram.mainWindow);
        finish();
        return 0;
    }

    fitMainWindowToEditor();
    if (AEffect* e = effect()) {
        gProgram.editorParent.window = reinterpret_cast<std::uintptr_t>(gProgram.mainWindow);
        gProgram.editorParent.loop = gProgram.loop.get();
        e->dispatcher(e, effEditOpen, 0, 0, &gProgram.editorParent, 0.0f);
        gProgram.editorOpen = true;
    }
    ShowWindow(gProgram.mainWindow, showCommand);
    UpdateWindow(gProgram.mainWindow);

    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(resources::kAccelerators));
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Alt + "?" opens About also while the editor's window has the focus: the table is
        // offered every message, for the main window.
        if (gProgram.mainWindow && accelerators &&
            TranslateAcceleratorW(gProgram.mainWindow, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Alerts::instance().showPending();
    finish();
    return int(msg.wParam);
}

}  // namespace standalone
