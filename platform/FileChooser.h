#pragma once
// File choosers: the seam between the GUI kit's file selector and whatever shows the dialog.
// The Linux host starts `zenity`, else `kdialog`, as a child process with an argument vector
// (never a shell) and reads the chosen path from its standard output while the caller keeps
// its windows painted. With neither program installed it answers NoChooserProgram and the kit
// shows a dialog of its own. The Windows host shows the system's Open and Save As dialogs.
// Tests install the scripted host.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of the dialog's type filter: "MIDI SysEx" with {"syx"}. Extensions carry no dot;
// the filter offers each as given, then in lower and upper case. A type with no extension matches
// every file.
struct FileChooserType {
    std::string name;
    std::vector<std::string> extensions;
};

enum class FileChooserMode { Load, Save };

struct FileChooserRequest {
    FileChooserMode mode = FileChooserMode::Load;
    std::string title;
    // Where the dialog starts: a folder (an existing directory is passed on with a trailing
    // slash) or a file name to preselect. Empty: the program's own choice.
    std::string initialPath;
    std::vector<FileChooserType> types;
    // Window id the dialog belongs to (stays above it: an X window, an HWND); 0: none.
    unsigned long owner = 0;
    // Size in bytes of the caller's answer buffer, terminating zero included. A longer answer
    // is refused like a cancel, so the buffer is never overrun and never half-filled.
    std::size_t answerCapacity = 0;
};

enum class FileChooserOutcome {
    Chosen,            // path holds the answer
    Cancelled,         // cancelled, failed, or the answer was refused
    NoChooserProgram,  // no dialog was shown: the caller shows its own
};

struct FileChooserResult {
    FileChooserOutcome outcome = FileChooserOutcome::Cancelled;
    std::string path;  // only with Chosen
};

class FileChooserHost {
public:
    // Called while the dialog is up (about every 20 ms) so the caller's windows keep painting.
    // The dialog also ends, cancelled, once platform::modalEndRequested() answers true.
    using KeepDrawing = std::function<void()>;

    virtual ~FileChooserHost() = default;
    // Shows the dialog and returns when it has been closed. keepDrawing may be empty.
    virtual FileChooserResult choose(const FileChooserRequest& request,
                                     const KeepDrawing& keepDrawing) = 0;
};

// The extension a file saved under a name without one gets: the first extension of the first
// type that has one ("" when none has). The Windows dialog adds it itself (the one of the type
// chosen in its filter, else this one); the Linux hosts add it to the answer.
std::string defaultExtension(const FileChooserRequest& request);

// Whether the last name of path has an extension: a "." followed by at least one character and
// no space (Windows' rule: "My.Wine Sound" has none, "Sound.syx" has one).
bool nameHasExtension(std::string_view path);

// For a save request: path with "." and defaultExtension(request) added when its name has no
// extension and there is a default. Anything else: path unchanged.
std::string withDefaultExtension(const std::string& path, const FileChooserRequest& request);

// The rule every host applies to an answer before handing it out: it is not empty, fits
// answerCapacity with its terminating zero, and holds no line feed and no zero byte (either
// would cut or corrupt the path the caller stores). False: refused.
bool fileChooserAnswerFits(const std::string& answer, std::size_t answerCapacity);

// -- Linux ---------------------------------------------------------------------------------------

// The executable file called `name` in the first folder of PATH that has one; empty if none.
std::string findProgramOnPath(const std::string& name);

// The argument vectors (program name first) the spawning host passes.
std::vector<std::string> zenityArguments(const FileChooserRequest& request);
std::vector<std::string> kdialogArguments(const FileChooserRequest& request);

// Starts zenity (first on PATH), else kdialog. The child inherits the environment, gets
// /dev/null as standard input and none of the caller's other descriptors; it is always reaped
// before choose returns. Exit 0 with an answer: chosen (one trailing line feed dropped); exit 1
// or no answer: cancelled; anything else: cancelled with one line on standard error.
// A name saved without an extension gets the default one (withDefaultExtension); when a file of
// that name exists already, which the program's own question about replacing did not see, the
// dialog is shown again with that name typed in, so the user answers that question for it.
class SpawningFileChooser final : public FileChooserHost {
public:
    FileChooserResult choose(const FileChooserRequest& request,
                             const KeepDrawing& keepDrawing) override;
};

// -- Windows -------------------------------------------------------------------------------------

// The filter string of the Open and Save As dialogs: for each type its name and its patterns
// ("*.syx;*.SYX", "*.ParlunePreset;*.parlunepreset;*.PARLUNEPRESET", "*.*" for a type without
// extensions), each ended by a zero character, and one more zero at the end. The first pattern
// is the extension as given, which the dialog adds to a name typed without one. Zero characters
// inside a name or an extension are dropped.
std::wstring windowsFilterString(const std::vector<FileChooserType>& types);

// -- every system --------------------------------------------------------------------------------

// Records every request and answers from a queue (cancel once the queue is empty). Answers go
// through fileChooserAnswerFits like the real ones. keepDrawing is called once per dialog.
class ScriptedFileChooser final : public FileChooserHost {
public:
    void answerPath(std::string path);
    void answerCancel();
    void answerNoChooserProgram();

    FileChooserResult choose(const FileChooserRequest& request,
                             const KeepDrawing& keepDrawing) override;
    std::vector<FileChooserRequest> requests() const;

private:
    mutable std::mutex lock_;
    std::deque<FileChooserResult> answers_;
    std::vector<FileChooserRequest> requests_;
};

// The system's chooser host: the spawning one on Linux, the system's dialogs on Windows.
FileChooserHost& systemFileChooserHost();
// The process's chooser host (the system's unless another was installed).
FileChooserHost& fileChooserHost();
// Installs a host (nullptr restores the system's). The host must outlive its use.
void setFileChooserHost(FileChooserHost* host);

}  // namespace platform
