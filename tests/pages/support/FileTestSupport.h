#pragma once
// Files for the tests of the editors' file writes: whole-file reads and writes, and a folder
// whose writes fail.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace pagestest {

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Keeps every write in a folder from completing while it lives: the folder is read-only and,
// for a user the folder's mode does not stop, files cannot grow past a few bytes.
class FailingWrites {
public:
    explicit FailingWrites(std::string folder) : folder_(std::move(folder)) {
        ::chmod(folder_.c_str(), 0555);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FailingWrites() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
        ::chmod(folder_.c_str(), 0755);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

private:
    std::string folder_;
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace pagestest
