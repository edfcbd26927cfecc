/*
 * Lets the user pick a file to load or save in a modal window drawn with the kit. A model holds
 * the folder listing, the name field, the selection and the status line. The window turns keys and
 * clicks into calls on that model and repaints from it after each change. The loop ends once the
 * model leaves its Open state, and the chosen path is returned only if it fits the caller's
 * capacity. A scripted host answers from a queue instead, and a process-wide pointer selects which
 * host is used.
 */
#include "kit/gui/KitFileDialog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "kit/gui/CDrawContext.h"
#include "kit/gui/KitModalWindow.h"
#include "kit/gui/TextRenderer.h"
#include "kit/vst2/AEffect.h"
#include "platform/Files.h"
#include "platform/Window.h"

namespace fs = std::filesystem;

namespace {

// A name field holds at most this many bytes (longer paths than any system takes).
constexpr std::size_t kMaxNameBytes = 4096;

// Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower;
}

// Continuation bytes have the bit pattern 10xxxxxx. In "é" (C3 A9), A9 & C0 gives 80 and matches,
// while the lead byte C3 gives C0 and does not.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Paths are UTF-8 here; std::filesystem sees them through platform::fsPath.
bool isSeparator(char c) {
    return c == '/' || c == char(fs::path::preferred_separator);
}

// Whether a UTF-8 path is a root: "/", or a drive's root on Windows.
bool isRoot(const std::string& path) {
    const fs::path p = platform::fsPath(path);
    return p.has_root_path() && !p.has_relative_path();
}

// Whether a UTF-8 path is a drive's root on Windows, whose separator belongs to it (a drive
// name alone is the current folder of that drive).
bool isDriveRoot(const std::string& path) {
    const fs::path p = platform::fsPath(path);
    return p.has_root_name() && !p.has_relative_path();
}

// The path lexically normal and without a trailing separator (but roots keep theirs).
std::string tidy(const fs::path& path) {
    // Normalizing works on the text alone: "/a/./b/../c/" becomes "/a/c/" and then "/a/c". Links
    // are not followed, so ".." after a linked folder leads back to the folder holding the link.
    // The size test in the loop keeps "/" from becoming empty.
    std::string text = platform::utf8Path(path.lexically_normal());
    while (text.size() > 1 && isSeparator(text.back()) && !isDriveRoot(text)) text.pop_back();
    return text;
}

// Errors go to ec rather than an exception, so a path that is missing or cannot be examined simply
// counts as no folder.
bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(platform::fsPath(path), ec);
}

bool isAbsolute(const std::string& path) {
    // A leading slash is accepted separately because on Windows std::filesystem does not call "/x"
    // absolute when it lacks a drive.
    return !path.empty() && (path.front() == '/' || platform::fsPath(path).is_absolute());
}

// The root of the working folder ("/" on a system with one root).
std::string topFolder(const fs::path& cwd) {
    return cwd.has_root_path() ? tidy(cwd.root_path()) : std::string("/");
}

std::string workingFolder() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : tidy(cwd);
}

}  // namespace

// -- the model ----------------------------------------------------------------------------------

KitFileDialogModel::KitFileDialogModel(const platform::FileChooserRequest& request)
    : request_(request),
      saving_(request.mode == platform::FileChooserMode::Save) {
    // Gathers the extensions of all types into one lower-case list without duplicates, so "WAV"
    // and "wav" count once. Empty extensions are skipped; if nothing remains, matches accepts
    // every file.
    for (const platform::FileChooserType& type : request.types) {
        for (const std::string& ext : type.extensions) {
            if (ext.empty()) continue;
            std::string lower = lowerAscii(ext);
            if (std::find(extensions_.begin(), extensions_.end(), lower) == extensions_.end())
                extensions_.push_back(std::move(lower));
        }
    }

    // A start path may name a folder or a file. With the working folder /home, "songs/a.wav"
    // becomes "/home/songs/a.wav"; if that is no folder, it is split into the folder "/home/songs"
    // and the name "a.wav".
    std::string initial = request.initialPath;
    if (!initial.empty() && !isAbsolute(initial))
        initial = tidy(platform::fsPath(workingFolder()) / platform::fsPath(initial));
    std::string startName;
    if (!initial.empty() && !isDirectory(initial)) {
        const fs::path path = platform::fsPath(initial);
        startName = platform::utf8Path(path.filename());
        initial = platform::utf8Path(path.parent_path());
    }
    // Falls back to the working folder and then to its root. Each openFolder that succeeds clears
    // the status left by a failed one, so a message remains only if the last attempt failed as
    // well.
    if (initial.empty() || !openFolder(initial)) {
        std::error_code ec;
        if (!openFolder(workingFolder())) openFolder(topFolder(fs::current_path(ec)));
    }
    // This has to follow openFolder, which resets the selection and, when loading, the name. A
    // name that is not listed, such as a new file to save, fills the field without selecting a
    // row.
    if (!startName.empty()) {
        name_ = startName;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].folder && entries_[i].name == startName) selected_ = int(i);
        }
    }
}

bool KitFileDialogModel::matches(std::string_view fileName) const {
    if (extensions_.empty()) return true;
    // Only the part after the last dot counts: "a.tar.gz" is tested as "gz". A name without a dot
    // never matches a non-empty list.
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string ext = lowerAscii(fileName.substr(dot + 1));
    return std::find(extensions_.begin(), extensions_.end(), ext) != extensions_.end();
}

// An absolute name ignores the current folder. Others are joined to it and normalized, which is
// how the ".." entry works: in "/a/b" it resolves to "/a".
std::string KitFileDialogModel::resolve(const std::string& name) const {
    if (isAbsolute(name)) return tidy(platform::fsPath(name));
    return tidy(platform::fsPath(folder_) / platform::fsPath(name));
}

// Reads the whole listing into local vectors before touching the model. If the folder cannot be
// opened, only status_ changes, and the user stays in the old folder with its entries, selection
// and name.
bool KitFileDialogModel::openFolder(const std::string& path) {
    const std::string target = resolve(path);
    std::error_code ec;
    fs::directory_iterator it(platform::fsPath(target), ec);
    if (ec) {
        status_ = "Cannot open " + target + ": " + ec.message();
        return false;
    }
    std::vector<Entry> folders;
    std::vector<Entry> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A read error partway ends the loop, and the entries found so far are still shown.
        if (ec) break;
        std::string name = platform::utf8Path(it->path().filename());
        if (name.empty() || name.front() == '.') continue;  // hidden
        std::error_code statusError;
        if (it->is_directory(statusError)) {
            folders.push_back({std::move(name), true});
        } else if (matches(name)) {
            files.push_back({std::move(name), false});
        }
    }
    // Compares bytes, so upper case sorts before lower case: "Zebra" comes before "apple". Folders
    // and files are sorted apart to keep the folders on top.
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);

    entries_.clear();
    // The parent entry goes in first, ahead of the sorted folders. A root has no parent, so it
    // gets none.
    if (!isRoot(target)) entries_.push_back({"..", true});
    entries_.insert(entries_.end(), folders.begin(), folders.end());
    entries_.insert(entries_.end(), files.begin(), files.end());
    folder_ = target;
    // The old index and the pending replace question both belonged to the previous listing.
    selected_ = -1;
    status_.clear();
    confirmReplace_.clear();
    // A name typed for saving stays across folders; a file picked for loading was of the old one.
    if (!saving_) name_.clear();
    return true;
}

// An index out of range only clears the selection. A valid one also withdraws a pending replace
// question. Picking a folder leaves the name field alone, so a name typed for saving survives
// browsing.
void KitFileDialogModel::select(int index) {
    if (index < 0 || index >= int(entries_.size())) {
        selected_ = -1;
        return;
    }
    selected_ = index;
    status_.clear();
    confirmReplace_.clear();
    if (!entries_[std::size_t(index)].folder) name_ = entries_[std::size_t(index)].name;
}

void KitFileDialogModel::moveSelection(int delta) {
    if (entries_.empty()) return;
    const int last = int(entries_.size()) - 1;
    // With nothing selected, a downward move starts at the first entry and an upward one at the
    // last. Otherwise the move stops at the ends: from entry 8 of 10, a step of 18 lands on index
    // 9.
    const int next =
        selected_ < 0 ? (delta > 0 ? 0 : last) : std::clamp(selected_ + delta, 0, last);
    select(next);
}

void KitFileDialogModel::activate(int index) {
    if (index < 0 || index >= int(entries_.size())) return;
    // Taken as a copy because openFolder rebuilds entries_, which would invalidate a reference
    // into it.
    const Entry entry = entries_[std::size_t(index)];
    if (entry.folder) {
        openFolder(entry.name);
        return;
    }
    name_ = entry.name;
    // Clearing the question makes accept ask again, so activating an existing file twice while
    // saving never counts as consent to replace it.
    confirmReplace_.clear();
    accept();
}

// Each outcome is one of four: a folder is opened, a file is taken, a question is asked, or a
// message is set. Only taking a file ends the dialog.
void KitFileDialogModel::accept() {
    if (state_ != State::Open) return;
    // The selection matters only when the field is empty. activate fills the field for a file
    // before calling back here, so the two calls do not loop.
    if (name_.empty()) {
        if (selected_ >= 0) {
            activate(selected_);
            return;
        }
        status_ = saving_ ? "Type a name for the file." : "Choose a file.";
        return;
    }
    std::string path = resolve(name_);
    if (saving_ && !isDirectory(path)) {
        // Completed before the question about replacing, which is then about the right file.
        const std::string completed = platform::withDefaultExtension(name_, request_);
        if (completed != name_) {
            name_ = completed;
            path = resolve(name_);
        }
    }
    // Entering a folder uses up the typed name. openFolder keeps the name when saving, so it is
    // cleared here, but only on success; after a failure the text stays for correction.
    if (isDirectory(path)) {
        if (openFolder(path)) name_.clear();
        return;
    }
    const fs::path file = platform::fsPath(path);
    std::error_code ec;
    // When loading, the file must exist as a regular file. The extension filter is not applied
    // again, so a typed name may pick a file the list does not show.
    if (!saving_) {
        if (fs::is_regular_file(file, ec)) {
            take(path);
        } else {
            status_ = "No such file: " + name_;
        }
        return;
    }
    // A name ending in a slash names a folder, which is not there.
    if (!name_.empty() && isSeparator(name_.back())) {
        status_ = "No such folder: " + path;
        return;
    }
    // The file itself may be new, but its folder must already exist; none is created here.
    const std::string parent = platform::utf8Path(file.parent_path());
    if (!isDirectory(parent.empty() ? "/" : parent)) {
        status_ = "No such folder: " + parent;
        return;
    }
    // The first accept of an existing path stores it and asks; a second accept with the same path
    // falls through to take. Typing, backspace, a new selection or a folder change clears the
    // stored path, so the question comes again.
    if (fs::exists(file, ec)) {
        if (confirmReplace_ != path) {
            confirmReplace_ = path;
            status_ =
                "\"" + platform::utf8Path(file.filename()) + "\" exists: OK again replaces it.";
            return;
        }
    }
    take(path);
}

// Leaving the Open state is what ends the wait in KitFileDialog::choose.
void KitFileDialogModel::take(const std::string& path) {
    answer_ = path;
    state_ = State::Chosen;
}

void KitFileDialogModel::cancel() {
    // Only an open dialog can be cancelled, so a late cancel cannot undo a choice already made.
    if (state_ == State::Open) state_ = State::Cancelled;
}

void KitFileDialogModel::type(std::string_view utf8) {
    bool changed = false;
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Drops control characters and DEL, which keys such as Tab may deliver as text. Bytes from
        // 0x80 up are kept, since they belong to UTF-8 characters.
        if (byte < 0x20 || byte == 0x7F) continue;
        if (name_.size() >= kMaxNameBytes) break;
        name_.push_back(c);
        changed = true;
    }
    // A sequence cut at the limit is dropped whole.
    while (!name_.empty() && name_.size() >= kMaxNameBytes && isContinuationByte(name_.back()))
        name_.pop_back();
    // Input made only of dropped characters leaves the message and the pending replace question
    // standing.
    if (changed) {
        status_.clear();
        confirmReplace_.clear();
    }
}

void KitFileDialogModel::backspace() {
    if (name_.empty()) return;
    while (!name_.empty() && isContinuationByte(name_.back())) name_.pop_back();
    // The loop above removed the continuation bytes; this removes the lead byte. For "é" both
    // bytes go, so one key press deletes one code point.
    if (!name_.empty()) name_.pop_back();
    status_.clear();
    confirmReplace_.clear();
}

// -- the window ---------------------------------------------------------------------------------

namespace {

// Must use the same font and size that the draw callback sets, or the shortened texts and the
// caret position would not match what is painted.
float measure(std::string_view text) {
    return textRenderer().stringWidth(text, kDefaultFontName, KitFileDialog::kFontSize);
}

// The end of text that fits width, led by an ellipsis when something was dropped. Grows the
// tail from the end, so a long text costs only what shows.
std::string fitTail(const std::string& text, float width) {
    if (measure(text) <= width) return text;
    const std::string ellipsis = "\xE2\x80\xA6";
    std::size_t start = text.size();
    // Steps back one whole code point at a time, so the cut never falls inside a character. If not
    // even the last one fits beside the ellipsis, the ellipsis alone is returned.
    while (start > 0) {
        std::size_t previous = start - 1;
        while (previous > 0 && isContinuationByte(text[previous])) --previous;
        if (measure(ellipsis + text.substr(previous)) > width) break;
        start = previous;
    }
    return ellipsis + text.substr(start);
}

// Painting and hit testing both read these rectangles, so a control moved here moves in both. The
// buttons and the name row hang from the bottom edge, while the list takes the height between.
struct DialogLayout {
    static constexpr int W = KitFileDialog::kWidth;
    static constexpr int H = KitFileDialog::kHeight;
    static constexpr int M = KitFileDialog::kMargin;
    static constexpr int R = KitFileDialog::kRowHeight;
    CRect folderLine{float(M), float(M), float(W - M), float(M + 20)};
    CRect list{float(M), float(M + 26), float(W - M), float(H - 100)};
    CRect status{float(M), float(H - 96), float(W - M), float(H - 76)};
    CRect nameLabel{float(M), float(H - 70), float(M + 50), float(H - 46)};
    CRect nameField{float(M + 54), float(H - 70), float(W - M), float(H - 46)};
    CRect ok{float(W - M - 80), float(H - 38), float(W - M), float(H - 10)};
    CRect cancel{float(W - M - 170), float(H - 38), float(W - M - 90), float(H - 10)};
    // The 2 allows for the list's one-pixel frame at top and bottom. Only whole rows count: a
    // height of 212 with rows of 20 would give 210 / 20 = 10.
    int visibleRows() const { return int(list.height() - 2) / R; }
    // The entry row under a point of the list, counted from the top visible one; -1 outside.
    int rowAt(const CPoint& p) const {
        if (!list.pointInside(p)) return -1;
        // Skips the top frame line before dividing. The strip left under the last whole row
        // answers -1, but a row past the last entry does not, so callers must check the index
        // against the entries.
        const int row = int(p.y - list.top - 1) / R;
        return row < visibleRows() ? row : -1;
    }
};

void drawButton(CDrawContext& context, const CRect& rect, const char* label, bool pressed) {
    context.setFillColor(pressed ? CColor(196, 196, 196) : CColor(252, 252, 252));
    context.setFrameColor(CColor(64, 64, 64));
    context.drawRect(CRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1),
                     kDrawFilledAndStroked);
    context.setFontColor(kBlackCColor);
    context.drawString(label, rect, kCenterText);
}

}  // namespace

platform::FileChooserResult KitFileDialog::choose(const platform::FileChooserRequest& request,
                                                  CFrame* frame) {
    // The callbacks below capture this call's locals by reference, so they may run only while the
    // call is active.
    KitFileDialogModel model(request);
    const DialogLayout layout;
    KitModalWindow window(frame);
    const std::string title =
        !request.title.empty() ? request.title : (model.saving() ? "Save File" : "Open File");
    if (!window.open(title, kWidth, kHeight)) {
        std::fprintf(stderr, "File dialog: there is no display to show it on\n");
        return {platform::FileChooserOutcome::Cancelled, {}};
    }

    int scrollTop = 0;
    std::string shownFolder = model.folder();
    // The button the mouse went down on. It acts only if the release is inside it too, so dragging
    // off a button abandons the click.
    enum Pressed { kNone, kOk, kCancel } pressed = kNone;

    auto keepSelectionVisible = [&] {
        if (model.folder() != shownFolder) {
            shownFolder = model.folder();
            scrollTop = 0;
        }
        // Scrolls just far enough to show the selection. With 10 rows and scrollTop 0, selecting
        // index 12 gives 12 - 10 + 1 = 3, so rows 3 to 12 show. The final clamp leaves no empty
        // rows below a long list and pins a short one to 0.
        const int rows = layout.visibleRows();
        const int sel = model.selected();
        if (sel >= 0 && sel < scrollTop) scrollTop = sel;
        if (sel >= 0 && sel >= scrollTop + rows) scrollTop = sel - rows + 1;
        scrollTop = std::clamp(scrollTop, 0, std::max(0, int(model.entries().size()) - rows));
    };

    window.draw = [&](CDrawContext& context) {
        context.setLineWidth(1.0f);
        context.setFont(kDefaultFontName, kFontSize);
        context.setFillColor(CColor(236, 236, 236));
        context.fillRect(CRect(0, 0, float(kWidth), float(kHeight)));
        context.setFontColor(kBlackCColor);

        // Each text is clipped to its own box, and the clip is reset before the next part is
        // painted, which would otherwise be cut off.
        context.setClipRect(layout.folderLine);
        context.drawString(fitTail(model.folder(), layout.folderLine.width()).c_str(),
                           layout.folderLine, kLeftText);
        context.resetClipRect();

        context.setFillColor(kWhiteCColor);
        context.setFrameColor(CColor(128, 128, 128));
        context.drawRect(
            CRect(layout.list.left, layout.list.top, layout.list.right - 1, layout.list.bottom - 1),
            kDrawFilledAndStroked);
        const auto& entries = model.entries();
        for (int row = 0; row < layout.visibleRows(); ++row) {
            const int index = scrollTop + row;
            if (index >= int(entries.size())) break;
            const CRect rowRect(layout.list.left + 1, layout.list.top + 1 + float(row * kRowHeight),
                                layout.list.right - 1,
                                layout.list.top + 1 + float((row + 1) * kRowHeight));
            const bool selected = index == model.selected();
            if (selected) {
                context.setFillColor(CColor(51, 102, 204));
                context.fillRect(rowRect);
            }
            context.setFontColor(selected ? kWhiteCColor : kBlackCColor);
            const auto& entry = entries[std::size_t(index)];
            // The slash marks folders on screen only; the entry's name stays bare for openFolder.
            const std::string text = entry.folder ? entry.name + "/" : entry.name;
            CRect textRect = rowRect;
            textRect.inset(4, 0);
            context.setClipRect(rowRect);
            context.drawString(text.c_str(), textRect, kLeftText);
            context.resetClipRect();
        }

        context.setFontColor(CColor(160, 32, 32));
        context.setClipRect(layout.status);
        context.drawString(model.status().c_str(), layout.status, kLeftText);
        context.resetClipRect();

        context.setFontColor(kBlackCColor);
        context.drawString("Name:", layout.nameLabel, kLeftText);
        context.setFillColor(kWhiteCColor);
        context.setFrameColor(CColor(64, 64, 64));
        context.drawRect(CRect(layout.nameField.left, layout.nameField.top,
                               layout.nameField.right - 1, layout.nameField.bottom - 1),
                         kDrawFilledAndStroked);
        CRect text = layout.nameField;
        text.inset(4, 0);
        // Two pixels are held back for the caret, which stands one pixel after the text. It is at
        // the end because editing happens only there, which is also why the tail of a long name is
        // the part shown.
        const std::string shown = fitTail(model.name(), text.width() - 2);
        context.setClipRect(layout.nameField);
        context.drawString(shown.c_str(), text, kLeftText);
        const float caret = text.left + measure(shown) + 1;
        context.setFrameColor(kBlackCColor);
        context.moveTo(CPoint(caret, text.top + 4));
        context.lineTo(CPoint(caret, text.bottom - 5));
        context.resetClipRect();

        drawButton(context, layout.cancel, "Cancel", pressed == kCancel);
        drawButton(context, layout.ok, "OK", pressed == kOk);
    };

    // Cases that break may have changed the model, so they end in the scroll adjustment and
    // repaint below. Those that return skip both.
    window.onEvent = [&](const platform::WindowEvent& event) {
        using T = platform::WindowEventType;
        const CPoint where(float(event.x), float(event.y));
        switch (event.type) {
            case T::KeyDown:
                switch (event.virtualKey) {
                    case VKEY_RETURN:
                    case VKEY_ENTER:
                        model.accept();
                        break;
                    case VKEY_ESCAPE:
                        model.cancel();
                        break;
                    case VKEY_UP:
                        model.moveSelection(-1);
                        break;
                    case VKEY_DOWN:
                        model.moveSelection(1);
                        break;
                    case VKEY_PAGEUP:
                        model.moveSelection(-layout.visibleRows());
                        break;
                    case VKEY_PAGEDOWN:
                        model.moveSelection(layout.visibleRows());
                        break;
                    case VKEY_HOME:
                        model.select(0);
                        break;
                    case VKEY_END:
                        // In an empty list this is select(-1), which just clears the selection.
                        model.select(int(model.entries().size()) - 1);
                        break;
                    case VKEY_BACK:
                        model.backspace();
                        break;
                    default:
                        // Text typed with Control, Alt or Super held is treated as a shortcut and
                        // ignored; Shift passes, as capitals need it.
                        if (!(event.buttons & (kControl | kAlt | kApple))) model.type(event.text);
                        break;
                }
                break;
            case T::ButtonDown: {
                if (!(event.buttons & kLButton)) break;
                if (layout.ok.pointInside(where)) {
                    pressed = kOk;
                } else if (layout.cancel.pointInside(where)) {
                    pressed = kCancel;
                } else if (const int row = layout.rowAt(where); row >= 0) {
                    const int index = scrollTop + row;
                    if (index < int(model.entries().size())) {
                        // The first click of a pair selects the row and the second opens it. If
                        // the second lands on a different row, it only selects that one.
                        if ((event.buttons & kDoubleClick) && index == model.selected())
                            model.activate(index);
                        else
                            model.select(index);
                    }
                }
                break;
            }
            case T::ButtonUp:
                if (pressed == kOk && layout.ok.pointInside(where)) model.accept();
                if (pressed == kCancel && layout.cancel.pointInside(where)) model.cancel();
                pressed = kNone;
                break;
            case T::Wheel:
                if (layout.list.pointInside(where)) {
                    // One unit of wheel distance moves three rows, and a positive distance moves
                    // toward the top. The product is cut to whole rows, so 0.2 gives 0.6 and moves
                    // nothing.
                    scrollTop -= int(event.distance * 3.0f);
                    const int rows = layout.visibleRows();
                    scrollTop =
                        std::clamp(scrollTop, 0, std::max(0, int(model.entries().size()) - rows));
                    window.invalid();
                }
                return;  // the selection may be off screen now: leave it there
            case T::Close:
                model.cancel();
                break;
            case T::Motion:
            case T::Enter:
            case T::Leave:
            case T::KeyUp:
                return;
            default:
                break;
        }
        keepSelectionVisible();
        window.invalid();
    };

    window.runUntil([&] { return model.state() != KitFileDialogModel::State::Open; });

    // A path longer than the caller can hold is reported as a cancel, not shortened, since a cut
    // path would name another file.
    if (model.state() == KitFileDialogModel::State::Chosen &&
        platform::fileChooserAnswerFits(model.answer(), request.answerCapacity))
        return {platform::FileChooserOutcome::Chosen, model.answer()};
    return {platform::FileChooserOutcome::Cancelled, {}};
}

// -- the scripted dialog and the seam -------------------------------------------------------------

void ScriptedKitFileDialog::answerPath(std::string path) {
    std::lock_guard guard(lock_);
    answers_.push_back({platform::FileChooserOutcome::Chosen, std::move(path)});
}

void ScriptedKitFileDialog::answerCancel() {
    std::lock_guard guard(lock_);
    answers_.push_back({platform::FileChooserOutcome::Cancelled, {}});
}

platform::FileChooserResult ScriptedKitFileDialog::choose(
    const platform::FileChooserRequest& request, CFrame*) {
    std::lock_guard guard(lock_);
    // The request is recorded even when no answer is queued, and an empty queue answers as a
    // cancel. Queued answers go out in the order they were added.
    requests_.push_back(request);
    if (answers_.empty()) return {platform::FileChooserOutcome::Cancelled, {}};
    platform::FileChooserResult result = answers_.front();
    answers_.pop_front();
    // Applies the same capacity rule as the window dialog, so a script sees the same outcome for
    // an overlong path.
    if (result.outcome == platform::FileChooserOutcome::Chosen &&
        !platform::fileChooserAnswerFits(result.path, request.answerCapacity))
        return {platform::FileChooserOutcome::Cancelled, {}};
    return result;
}

std::vector<platform::FileChooserRequest> ScriptedKitFileDialog::requests() const {
    // Returns a copy made under the lock, so the caller can read it while other calls add
    // requests.
    std::lock_guard guard(lock_);
    return requests_;
}

namespace {
KitFileDialog gWindowDialog;
// Starts at the window dialog, and the setter replaces null with it, so the pointer is never null
// when dereferenced.
std::atomic<KitFileDialogHost*> gDialogHost{&gWindowDialog};
}  // namespace

KitFileDialogHost& kitFileDialogHost() {
    return *gDialogHost.load();
}

// The host is not owned: it must stay alive until another is installed and no call is still using
// it. Null brings back the window dialog.
void setKitFileDialogHost(KitFileDialogHost* host) {
    gDialogHost.store(host ? host : &gWindowDialog);
}
