#include "kit/gui/CFileSelector.h"

#include "kit/gui/CFrame.h"
#include "kit/gui/KitFileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace {

// The longest initial path read from the caller's pointer (PATH_MAX on Linux).
constexpr std::size_t kMaxInitialPath = 4096;

// A fixed field of the record: its text up to the first zero or the field's end.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// An extension as the filters take it: no leading "*." or "."; letters, digits, '_', '+' and '-'
// only (anything else would break a filter pattern); empty when unusable.
std::string extensionOf(std::string text) {
    if (text.rfind("*.", 0) == 0)
        text.erase(0, 2);
    else if (text.rfind('.', 0) == 0)
        text.erase(0, 1);
    const bool usable = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '+' || c == '-';
    });
    return usable ? text : std::string();
}

// A type name as one filter line: control characters (a line feed splits kdialog's filter list)
// and '|' (zenity's name separator) become spaces.
std::string filterName(std::string name) {
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '|') c = ' ';
    }
    return name;
}

}  // namespace

CFileSelector::CFileSelector(CFrame* frame) : frame_(frame) {}

CFileSelector::~CFileSelector() = default;

platform::FileChooserRequest CFileSelector::requestFor(const VstFileSelect& record,
                                                       unsigned long owner) {
    platform::FileChooserRequest request;
    request.mode = record.command == kVstFileSave ? platform::FileChooserMode::Save
                                                  : platform::FileChooserMode::Load;
    request.title = fieldText(record.title);
    if (record.initialPath)
        request.initialPath =
            std::string(record.initialPath, strnlen(record.initialPath, kMaxInitialPath));
    request.owner = owner;
    request.answerCapacity = record.sizeReturnPath > 0 ? std::size_t(record.sizeReturnPath) : 0;
    if (record.fileTypes && record.nbFileTypes > 0) {
        for (VstInt32 i = 0; i < record.nbFileTypes; ++i) {
            const VstFileType& vstType = record.fileTypes[i];
            platform::FileChooserType type;
            for (const std::string& field :
                 {fieldText(vstType.dosType), fieldText(vstType.unixType),
                  fieldText(vstType.macType)}) {
                const std::string ext = extensionOf(field);
                if (ext.empty()) continue;
                const bool known = std::any_of(
                    type.extensions.begin(), type.extensions.end(), [&ext](const std::string& e) {
                        return e.size() == ext.size() &&
                               std::equal(e.begin(), e.end(), ext.begin(), [](char a, char b) {
                                   return std::tolower(static_cast<unsigned char>(a)) ==
                                          std::tolower(static_cast<unsigned char>(b));
                               });
                    });
                if (!known) type.extensions.push_back(ext);
            }
            type.name = filterName(fieldText(vstType.name));
            if (type.name.empty()) {
                for (const std::string& ext : type.extensions)
                    type.name += (type.name.empty() ? "*." : " *.") + ext;
            }
            request.types.push_back(std::move(type));
        }
        request.types.push_back({"All files", {}});
    }
    return request;
}

std::int32_t CFileSelector::run(VstFileSelect* record) {
    if (!record || !record->returnPath || record->sizeReturnPath < 2) return 0;
    if (record->command != kVstFileLoad && record->command != kVstFileSave) return 0;

    CFrame* frame = frame_ && frame_->isOpen() ? frame_ : nullptr;
    // The dialog is modal for the frame: its lock is held throughout, and its windows (and every
    // other frame's) only repaint until the dialog is closed.
    std::unique_lock<std::recursive_timed_mutex> lock;
    if (frame) lock = std::unique_lock(frame->getViewLock());
    const platform::FileChooserRequest request =
        requestFor(*record, frame ? frame->getSystemWindow() : 0);

    platform::FileChooserHost::KeepDrawing keepDrawing;
    if (frame) keepDrawing = [frame] { frame->runModalRound(0); };
    platform::FileChooserResult result = platform::fileChooserHost().choose(request, keepDrawing);
    if (result.outcome == platform::FileChooserOutcome::NoChooserProgram)
        result = kitFileDialogHost().choose(request, frame);

    if (result.outcome != platform::FileChooserOutcome::Chosen ||
        !platform::fileChooserAnswerFits(result.path, request.answerCapacity))
        return 0;
    std::memcpy(record->returnPath, result.path.c_str(), result.path.size() + 1);
    return 1;
}
