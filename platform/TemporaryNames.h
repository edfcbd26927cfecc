#pragma once
// The names of the temporary files that replace a file whole (ReplaceFile.h):
// ".<target name>.<pid>.<6 letters>.tmp", made and read back the same way on every system.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::tempnames {

constexpr std::size_t kRandomLetters = 6;

// A letter of the random part: ASCII letters and digits.
bool isNameLetter(char c);

// Six letters out of eight bytes of randomness (or of a mixer's output).
std::string lettersOf(std::uint64_t random);

// The temporary name of the target called name, written by process pid.
std::string temporaryName(const std::string& name, std::uint64_t pid, const std::string& letters);

// The pid in entry when entry is a temporary file's name of the target called name, else 0. The
// pid must be in its plain decimal form (no sign, no leading zero, never 0) and at most maxPid.
std::uint64_t temporaryOwner(std::string_view entry, std::string_view name, std::uint64_t maxPid);

}  // namespace platform::tempnames
