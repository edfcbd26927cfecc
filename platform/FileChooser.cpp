// The parts of the file choosers every system shares: the answer rule, the scripted chooser
// of the tests and the process's chooser host.

#include "platform/FileChooser.h"

#include <atomic>

#include "platform/KnownFolders.h"

namespace platform {

std::string defaultExtension(const FileChooserRequest& request) {
    for (const FileChooserType& type : request.types)
        for (const std::string& extension : type.extensions)
            if (!extension.empty()) return extension;
    return {};
}

// Walks back from the end, so only the last name is looked at and its last dot decides.
bool nameHasExtension(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        const char c = path[i - 1];
        if (c == ' ' || isPathSeparator(c)) return false;
        // i is one past the dot, so a dot that ends the name, as in "Sound." (i = 6, size 6),
        // starts no extension.
        if (c == '.') return i < path.size();
    }
    return false;
}

std::string withDefaultExtension(const std::string& path, const FileChooserRequest& request) {
    // The empty test also guards the back() call below, which needs at least one character.
    if (request.mode != FileChooserMode::Save || path.empty() || nameHasExtension(path))
        return path;
    // A name ending in a separator names a folder, not a file.
    if (isPathSeparator(path.back())) return path;
    const std::string extension = defaultExtension(request);
    return extension.empty() ? path : path + "." + extension;
}

bool fileChooserAnswerFits(const std::string& answer, std::size_t answerCapacity) {
    // The strict comparison leaves room for the terminating zero: a capacity of 10 takes at most 9
    // bytes, and a capacity of 0 refuses every answer.
    return !answer.empty() && answer.size() < answerCapacity &&
           answer.find('\n') == std::string::npos && answer.find('\0') == std::string::npos;
}

void ScriptedFileChooser::answerPath(std::string path) {
    std::lock_guard guard(lock_);
    answers_.push_back({FileChooserOutcome::Chosen, std::move(path)});
}

void ScriptedFileChooser::answerCancel() {
    std::lock_guard guard(lock_);
    answers_.push_back({FileChooserOutcome::Cancelled, {}});
}

void ScriptedFileChooser::answerNoChooserProgram() {
    std::lock_guard guard(lock_);
    answers_.push_back({FileChooserOutcome::NoChooserProgram, {}});
}

FileChooserResult ScriptedFileChooser::choose(const FileChooserRequest& request,
                                              const KeepDrawing& keepDrawing) {
    FileChooserResult result{FileChooserOutcome::Cancelled, {}};
    {
        // The lock covers only the recording and the queue. It is released before keepDrawing
        // runs, so that callback may use this object's other methods without deadlocking.
        std::lock_guard guard(lock_);
        requests_.push_back(request);
        if (!answers_.empty()) {
            result = std::move(answers_.front());
            answers_.pop_front();
        }
    }
    // No dialog was shown in this case, so keepDrawing is not called.
    if (result.outcome == FileChooserOutcome::NoChooserProgram) return result;
    if (keepDrawing) keepDrawing();
    // A refused answer has already left the queue, so the next call goes on to the one after it.
    if (result.outcome == FileChooserOutcome::Chosen &&
        !fileChooserAnswerFits(result.path, request.answerCapacity)) {
        return {FileChooserOutcome::Cancelled, {}};
    }
    return result;
}

std::vector<FileChooserRequest> ScriptedFileChooser::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

namespace {
// Null: the system's.
std::atomic<FileChooserHost*> gChooserHost{nullptr};
}  // namespace

FileChooserHost& fileChooserHost() {
    // Loaded once, so the null test and the dereference see the same pointer even if another
    // thread installs a host in between.
    FileChooserHost* host = gChooserHost.load();
    return host ? *host : systemFileChooserHost();
}

void setFileChooserHost(FileChooserHost* host) {
    gChooserHost.store(host);
}

}  // namespace platform
