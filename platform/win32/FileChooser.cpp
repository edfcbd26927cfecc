// The system's Open and Save As dialogs. They run their own modal loop on the calling thread,
// which pumps its messages, so the caller's windows keep painting through their window
// procedures; a hook also calls the caller's painting every 20 ms and ends the dialog, cancelled,
// once the program asks its modal jobs to end.

#include "platform/FileChooser.h"

// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ModalEnd.h"
#include "platform/win32/GuiText.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kRepaintMs = 20;
// Characters of the dialog's answer buffer: the longest path Windows takes.
constexpr std::size_t kAnswerChars = 32768;

std::wstring withoutZeros(const std::string& text) {
    std::wstring wide = win32::widen(text);
    std::erase(wide, L'\0');
    return wide;
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// A saved name whose extension is one of the offered types' in another case gets the type's own
// spelling: Wine's dialog adds the filter's extension in lower case ("Live set.parlunepreset").
// The file system ignores the case, so this names the same file.
std::string withOwnSpelling(const std::string& path, const FileChooserRequest& request) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || !nameHasExtension(path)) return path;
    const std::string extension = path.substr(dot + 1);
    for (const FileChooserType& type : request.types)
        for (const std::string& own : type.extensions)
            if (!own.empty() && own != extension && lowerAscii(own) == lowerAscii(extension))
                return path.substr(0, dot + 1) + own;
    return path;
}

struct HookState {
    const FileChooserHost::KeepDrawing* keepDrawing;
};

UINT_PTR CALLBACK dialogHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    // With the Explorer look the hook is a child of the dialog.
    switch (message) {
        case WM_INITDIALOG: {
            const auto* dialog = reinterpret_cast<const OPENFILENAMEW*>(lParam);
            SetWindowLongPtrW(hook, GWLP_USERDATA, LONG_PTR(dialog->lCustData));
            SetTimer(hook, kRepaintTimer, kRepaintMs, nullptr);
            return 0;
        }
        case WM_TIMER: {
            if (modalEndRequested()) {
                PostMessageW(GetParent(hook), WM_COMMAND, IDCANCEL, 0);
                return 0;
            }
            const auto* state =
                reinterpret_cast<const HookState*>(GetWindowLongPtrW(hook, GWLP_USERDATA));
            if (state && state->keepDrawing && *state->keepDrawing) (*state->keepDrawing)();
            return 0;
        }
        case WM_DESTROY:
            KillTimer(hook, kRepaintTimer);
            return 0;
        default:
            return 0;
    }
}

class DialogFileChooser final : public FileChooserHost {
public:
    FileChooserResult choose(const FileChooserRequest& request,
                             const KeepDrawing& keepDrawing) override {
        const FileChooserResult cancelled{FileChooserOutcome::Cancelled, {}};
        if (modalEndRequested()) return cancelled;
        const std::wstring filter = windowsFilterString(request.types);
        const std::wstring title = withoutZeros(request.title);
        // A name typed without an extension gets the one of the type chosen in the filter, or
        // this one, before the dialog asks about replacing a file.
        const std::wstring extension = withoutZeros(defaultExtension(request));

        // The start: a folder (given with a trailing separator, or naming one) or a file whose
        // name is typed in and whose folder is shown.
        std::wstring initial = withoutZeros(request.initialPath);
        for (wchar_t& c : initial)
            if (c == L'/') c = L'\\';
        std::wstring folder;
        std::wstring name;
        if (!initial.empty()) {
            const DWORD attributes = GetFileAttributesW(initial.c_str());
            if (initial.back() == L'\\' || (attributes != INVALID_FILE_ATTRIBUTES &&
                                            (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
                folder = initial;
            } else {
                const std::size_t cut = initial.find_last_of(L'\\');
                if (cut == std::wstring::npos) {
                    name = initial;
                } else {
                    folder = initial.substr(0, cut + 1);
                    name = initial.substr(cut + 1);
                }
            }
        }
        std::vector<wchar_t> answer(kAnswerChars, L'\0');
        if (name.size() < answer.size()) std::copy(name.begin(), name.end(), answer.begin());

        HookState state{&keepDrawing};
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner =
            reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(request.owner)));
        if (dialog.hwndOwner && !IsWindow(dialog.hwndOwner)) dialog.hwndOwner = nullptr;
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = answer.data();
        dialog.nMaxFile = DWORD(answer.size());
        dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
        dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING | OFN_NOCHANGEDIR |
                       OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        dialog.lpfnHook = dialogHook;
        dialog.lCustData = LPARAM(&state);
        bool chosen;
        if (request.mode == FileChooserMode::Save) {
            dialog.Flags |= OFN_OVERWRITEPROMPT;
            dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
            chosen = GetSaveFileNameW(&dialog) != 0;
        } else {
            dialog.Flags |= OFN_FILEMUSTEXIST;
            chosen = GetOpenFileNameW(&dialog) != 0;
        }
        if (!chosen) return cancelled;  // cancelled, or failed (a name too long among them)
        answer.back() = L'\0';
        // A name that is not valid UTF-16 (a lone surrogate) has no UTF-8 spelling: refused,
        // rather than answered as some other name.
        std::string path;
        if (!win32::toUtf8(answer.data(), path)) return cancelled;
        if (request.mode == FileChooserMode::Save) path = withOwnSpelling(path, request);
        if (!fileChooserAnswerFits(path, request.answerCapacity)) return cancelled;
        return {FileChooserOutcome::Chosen, std::move(path)};
    }
};

}  // namespace

std::wstring windowsFilterString(const std::vector<FileChooserType>& types) {
    std::wstring filter;
    for (const FileChooserType& type : types) {
        std::vector<std::wstring> seen;
        std::wstring patterns;
        for (const std::string& extension : type.extensions) {
            if (extension.empty()) continue;
            // The spelling given comes first: a name saved without an extension gets the first
            // pattern's ("Live set" becomes "Live set.ParlunePreset", not ".parlunepreset").
            for (const std::string& spelling :
                 {extension, lowerAscii(extension), upperAscii(extension)}) {
                // An extension without letters has one spelling.
                std::wstring pattern = L"*." + withoutZeros(spelling);
                if (std::find(seen.begin(), seen.end(), pattern) != seen.end()) continue;
                if (!patterns.empty()) patterns += L';';
                patterns += pattern;
                seen.push_back(std::move(pattern));
            }
        }
        if (patterns.empty()) patterns = L"*.*";
        std::wstring name = withoutZeros(type.name);
        if (name.empty()) name = patterns;
        filter += name;
        filter += L'\0';
        filter += patterns;
        filter += L'\0';
    }
    if (filter.empty()) {
        filter += L"*.*";
        filter += L'\0';
        filter += L"*.*";
        filter += L'\0';
    }
    filter += L'\0';
    return filter;
}

FileChooserHost& systemFileChooserHost() {
    static DialogFileChooser chooser;
    return chooser;
}

}  // namespace platform
