#pragma once
// What the checks in real hosts share: a private home whose ~/.vst3 holds the built bundle, a
// child program run in that home with a time-out and its transcript kept in the log folder, and
// the plug's state chunk (JSON text or the "ZIP " envelope) decoded with our own parsers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonText.h"

namespace hosts {

// The built <product>.vst3 folder of a product ("Tobrace", "Parlune"): in the products folder
// $QV_HOST_PRODUCTS_DIR names (another build's, such as the Windows one), else in this build's.
std::filesystem::path bundlePath(std::string_view product = "Tobrace");
// Where transcripts, session and state files are kept: $QV_HOST_LOG_DIR when set, else a folder
// in the build tree. Created on first use.
std::filesystem::path logDir();
// A name usable as a file name in the log folder: the current test's suite and name.
std::string currentTestName();

// A temporary home: HOME, XDG_CONFIG_HOME (~/.config), XDG_CACHE_HOME (~/.cache) and
// XDG_DATA_HOME (~/.local/share) inside it, the products' machine-wide settings folder beside
// it, ~/.vst3/<bundle name> a symlink to the bundle.
// Removed with everything in it on destruction; copy what should outlive it with keepFile.
class HostHome {
public:
    explicit HostHome(const std::filesystem::path& bundle = bundlePath());
    ~HostHome();
    HostHome(const HostHome&) = delete;
    HostHome& operator=(const HostHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path configHome() const { return home() / ".config"; }
    std::filesystem::path cacheHome() const { return home() / ".cache"; }
    std::filesystem::path dataHome() const { return home() / ".local" / "share"; }
    std::filesystem::path vst3Dir() const { return home() / ".vst3"; }
    // The machine-wide settings folder the products read (empty; nothing of the real one).
    std::filesystem::path systemSettings() const { return root_ / "system-settings"; }
    // The bundle as the host finds it: the symlink in ~/.vst3.
    std::filesystem::path installedBundle() const { return installed_; }

    // Extra variables for every child (replacing inherited ones of the same name).
    void setEnv(const std::string& name, const std::string& value) { extra_[name] = value; }
    // The whole environment a child gets, as NAME=VALUE entries: this process's, with the home
    // variables, QORVANE_MIDI_API=jack and the extras put over it.
    std::vector<std::string> environment() const;
    // Only the variables put over the inherited ones (for transcripts).
    std::map<std::string, std::string> overrides() const;

private:
    std::filesystem::path root_;
    std::filesystem::path installed_;
    std::map<std::string, std::string> extra_;
};

struct ChildResult {
    bool started = false;  // false: the program could not be run at all (see error)
    int exitCode = -1;     // valid when it exited (signal == 0 and not timed out)
    int signal = 0;        // the signal that ended it, 0 when it exited
    bool timedOut = false;
    std::string out;
    std::string err;
    std::string error;                 // why it could not be started
    std::filesystem::path transcript;  // the log file written for this run
    std::chrono::milliseconds elapsed{};

    bool succeeded() const { return started && !timedOut && signal == 0 && exitCode == 0; }
    // "exit 0", "killed by signal 11", "timed out after 120 s", "not started: ..."
    std::string describe() const;
};

struct ChildOptions {
    std::chrono::seconds timeout{180};
    std::filesystem::path workDir;  // empty: the home folder
    std::string input;              // written to the child's standard input, then closed
    // Called on the calling thread right after the start with the child's process id: a caller
    // running runChild on a thread of its own can end the child's process group when it is done.
    std::function<void(int pid)> started;
};

// Runs argv[0] (a path, or a name looked up in PATH) in the home's environment. The child gets
// its own process group; on time-out the group gets SIGTERM, then SIGKILL two seconds later, and
// whatever of the group is left when the child ends is killed too, so no host lingers. The
// transcript (command, overrides, status, standard output and error) is written to
// logDir()/<transcriptName>.log.
ChildResult runChild(const HostHome& home, const std::vector<std::string>& argv,
                     const std::string& transcriptName, const ChildOptions& options = {});

// Copies a file into the log folder as <name>; answers the copy's path (empty when it failed).
std::filesystem::path keepFile(const std::filesystem::path& file, const std::string& name);
// Writes bytes into the log folder as <name>.
std::filesystem::path keepBytes(std::string_view bytes, const std::string& name);

// Decodes a state chunk: the "ZIP " envelope is inflated, anything else is taken as text; one
// terminating zero (and only that) may end the text. Null with a reason when the bytes are no
// JSON document.
JsonPtr decodeStateChunk(const void* data, std::size_t size, std::string* error = nullptr);
inline JsonPtr decodeStateChunk(const std::vector<std::uint8_t>& bytes,
                                std::string* error = nullptr) {
    return decodeStateChunk(bytes.data(), bytes.size(), error);
}

// Hex digits (upper or lower case; spaces, tabs and line breaks between bytes allowed) to bytes;
// nothing for an odd digit count or any other character.
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text);
std::string toHex(const std::uint8_t* data, std::size_t size, bool spaced = false);
// Standard base64 (padding optional, white space ignored); nothing for anything else.
std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text);

// Lines of a text, without their line ends ("\n" or "\r\n"); no empty last entry.
std::vector<std::string> splitLines(std::string_view text);
// Tab-separated fields of one line.
std::vector<std::string> splitTabs(std::string_view line);

}  // namespace hosts
