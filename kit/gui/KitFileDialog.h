#pragma once
// The file dialog the kit draws itself, for systems with neither zenity nor kdialog. Plain: a
// folder line, the folder's entries (".." first, then folders, then the files of the offered
// types), a name field, a status line, OK and Cancel.
//
// Keys: Return (or OK) opens the folder the name field or the selected entry names, else takes
// the file; Escape (or Cancel, or the window's close) cancels; Up/Down/Page Up/Page Down/Home/End
// move the selection; typed text and Backspace edit the name. Mouse: a click selects an entry
// (a file's name goes to the name field), a double click opens a folder or takes a file, the
// wheel scrolls. Loading takes only an existing file; saving takes any name in an existing folder,
// and one that exists only after a second OK. A name saved without an extension gets the
// request's default one (platform::withDefaultExtension), in the name field too, before that.
//
// The seam: CFileSelector asks kitFileDialogHost(), the window dialog unless a test installed
// another (ScriptedKitFileDialog). The model (KitFileDialogModel) holds everything but the
// window and is tested on its own.

#include "platform/FileChooser.h"

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CFrame;

class KitFileDialogModel {
public:
    struct Entry {
        std::string name;
        bool folder = false;
    };
    enum class State { Open, Chosen, Cancelled };

    // Starts in the request's initial folder, or the folder of its initial file (whose name goes
    // to the name field), or the working folder.
    explicit KitFileDialogModel(const platform::FileChooserRequest& request);

    const std::string& folder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }
    int selected() const { return selected_; }  // -1: none
    const std::string& name() const { return name_; }
    // One line of feedback: why the last OK did nothing, or what it asks for.
    const std::string& status() const { return status_; }
    State state() const { return state_; }
    // The chosen path (absolute) once the state is Chosen.
    const std::string& answer() const { return answer_; }
    bool saving() const { return saving_; }

    // Lists path (absolute, or relative to the current folder) and makes it current; false with
    // the reason in the status line when it cannot be read.
    bool openFolder(const std::string& path);
    // Selects entry index (-1: none); a file's name goes to the name field.
    void select(int index);
    void moveSelection(int delta);
    // A double click: a folder opens, a file is taken.
    void activate(int index);
    // Return or OK.
    void accept();
    void cancel();
    // Appends text to the name field (control characters are dropped).
    void type(std::string_view utf8);
    // Removes the name field's last character.
    void backspace();
    // Whether a file of this name is listed (the offered types' extensions, compared without
    // regard to case; every file when no type names an extension).
    bool matches(std::string_view fileName) const;

private:
    void take(const std::string& path);
    std::string resolve(const std::string& name) const;

    platform::FileChooserRequest request_;  // its types and mode, for the default extension
    bool saving_ = false;
    std::vector<std::string> extensions_;  // lower case, no dot
    std::string folder_;
    std::vector<Entry> entries_;
    int selected_ = -1;
    std::string name_;
    std::string status_;
    std::string confirmReplace_;  // the existing file the next OK replaces
    State state_ = State::Open;
    std::string answer_;
};

class KitFileDialogHost {
public:
    virtual ~KitFileDialogHost() = default;
    // Shows the dialog for the request (owned by frame's window when frame has one) and returns
    // when it is closed. Answers that fail platform::fileChooserAnswerFits are cancels.
    virtual platform::FileChooserResult choose(const platform::FileChooserRequest& request,
                                               CFrame* frame) = 0;
};

// The window dialog (see KitModalWindow for where it lives). With no display it answers a
// cancel and says why on standard error.
class KitFileDialog final : public KitFileDialogHost {
public:
    platform::FileChooserResult choose(const platform::FileChooserRequest& request,
                                       CFrame* frame) override;

    // Measures (pixels).
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 400;
    static constexpr int kMargin = 10;
    static constexpr int kRowHeight = 20;
    static constexpr float kFontSize = 13.0f;
};

// Records every request and answers from a queue (a cancel once it is empty); answers go through
// platform::fileChooserAnswerFits like the real ones.
class ScriptedKitFileDialog final : public KitFileDialogHost {
public:
    void answerPath(std::string path);
    void answerCancel();
    platform::FileChooserResult choose(const platform::FileChooserRequest& request,
                                       CFrame* frame) override;
    std::vector<platform::FileChooserRequest> requests() const;

private:
    mutable std::mutex lock_;
    std::deque<platform::FileChooserResult> answers_;
    std::vector<platform::FileChooserRequest> requests_;
};

// The process's kit dialog (the window one unless another was installed).
KitFileDialogHost& kitFileDialogHost();
// Installs a dialog host (nullptr restores the window one). It must outlive its use.
void setKitFileDialogHost(KitFileDialogHost* host);
