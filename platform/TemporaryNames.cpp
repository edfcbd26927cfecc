/*
 * Builds a temporary file's name from its target's name, a pid and a random part, and reads the
 * pid back out of such a name. The reader peels the entry from both ends, so a change to the form
 * has to be made in both. An entry of another form gives 0.
 */
#include "platform/TemporaryNames.h"

#include <algorithm>

namespace platform::tempnames {

namespace {

constexpr std::string_view kTemporaryEnd = ".tmp";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool isNameLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c);
}

std::string lettersOf(std::uint64_t random) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string letters;
    for (std::size_t i = 0; i < kRandomLetters; ++i) {
        // Each letter uses up one byte, so six take 48 of the 64 bits. The - 1 leaves the
        // terminating zero out, so byte 63 gives 63 % 62 = 1, a B.
        letters += kAlphabet[(random & 0xFF) % (sizeof kAlphabet - 1)];
        random >>= 8;
    }
    return letters;
}

std::string temporaryName(const std::string& name, std::uint64_t pid, const std::string& letters) {
    return "." + name + "." + std::to_string(pid) + "." + letters + std::string(kTemporaryEnd);
}

std::uint64_t temporaryOwner(std::string_view entry, std::string_view name, std::uint64_t maxPid) {
    // The size test has to come first: the indexing after it relies on both dots and the name
    // fitting.
    if (entry.size() < name.size() + 2 || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry[name.size() + 1] != '.')
        return 0;
    entry.remove_prefix(name.size() + 2);
    // What is left: "<pid>.<letters>.tmp".
    if (entry.size() < 1 + 1 + kRandomLetters + kTemporaryEnd.size() ||
        !entry.ends_with(kTemporaryEnd))
        return 0;
    entry.remove_suffix(kTemporaryEnd.size());
    if (!std::all_of(entry.end() - kRandomLetters, entry.end(), isNameLetter)) return 0;
    entry.remove_suffix(kRandomLetters);
    // The size check above leaves at least two characters here, so back() has one to read.
    if (entry.back() != '.') return 0;
    entry.remove_suffix(1);
    // A pid in its plain decimal form only: no sign, no leading zero, never 0 (to kill(), 0 and
    // negative numbers stand for process groups).
    if (entry.empty() || entry.size() > 10 || entry[0] == '0' ||
        !std::all_of(entry.begin(), entry.end(), isDigit))
        return 0;
    std::uint64_t pid = 0;
    // At most ten digits get here, so the sum cannot overflow 64 bits before it is compared with
    // maxPid.
    for (const char c : entry) pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
    return pid <= maxPid ? pid : 0;
}

}  // namespace platform::tempnames
