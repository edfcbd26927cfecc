#pragma once
// Files, folders, resources and typed numbers. Every path is UTF-8 and may be written with "\"
// or "/" separators; paths longer than the limit are refused, never cut.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The caption word of file alerts: "ZelkAudio" until the product sets its maker's name.
void setVendorNameText(const char* vendor);
std::string vendorNameText();

// The path as the file system wants it (separators in the system's spelling: "/" on Linux, "\"
// on Windows), or empty when it is null, empty, too long (platform::kMaxPathBytes) or holds a
// zero byte.
std::string nativePath(const char* path);

// fopen on the converted path; null for a null argument, a refused path, a mode longer than
// 63 characters or an open failure.
FILE* fopenUtf8(const char* path, const char* mode);
// Queues the "%s : File Access Error" alert for a file that could not be read or written.
void queueFileAccessAlert(const char* path, bool writing);
// fopenUtf8; on failure queues a "%s : File Access Error" alert and answers null.
FILE* fopenWithAlert(const char* path, const char* mode);

// Open byte-mode streams on the converted path; a refused path or an open failure leaves the
// stream in its fail state (raising the stream's exception when it asks for one).
void openIfstreamUtf8(std::ifstream& stream, const char* path);
void openOfstreamUtf8(std::ofstream& stream, const char* path);

// Reads a regular file whole into out (left as it was unless the file was read). Missing: there
// is no such file; Failed: it exists but cannot be opened or read, or it is not a regular file
// (a FIFO or device is refused rather than waited on), or the path is refused, or it holds more
// than maxBytes bytes.
enum class WholeFileRead { Read, Missing, Failed };
WholeFileRead readWholeFile(const char* path, std::vector<std::uint8_t>& out,
                            std::size_t maxBytes = SIZE_MAX);

// Writes the bytes to path through a temporary file in the same folder, flushed to disk and
// renamed over the target, so a reader finds the old file or the new one, never a part. False
// on any failure, with the target left as it was and the temporary file removed.
bool writeFileReplacing(const char* path, const void* data, std::size_t size);

// The user's documents folder ending in "/", worked out once per process.
const std::string& getDocumentsFolder();

// Copies the tree below source into destination (both folders). Names beginning with "." are
// skipped, and so are symbolic links; a file that cannot be opened is skipped after its alert.
void copyFolderRecursive(const char* destination, const char* source);
// The same copy for trees going into the user's own folders: a destination name that exists
// already (file, folder or link) is left as it is, files are only ever created, never replaced,
// and nothing is written through a link.
void copyFolderRecursiveKeepingFiles(const char* destination, const char* source);

// Copies the module's resource (name, type) into a new buffer with one extra zero byte; the
// caller frees it with delete[]. Answers true when the resource does not exist (data null,
// size 0), false when it was copied.
bool loadResourceCopy(const char* name, const char* type, char** data, std::size_t* size);

// The number a user typed: "phi" (any case) is the golden ratio; the first "k" is a decimal
// point times 1000 ("2k5" = 2500); the first "," is a decimal point; then the leading number.
// None when the text starts with no number (or reads as an infinity, NaN or out of range), so
// that typed entry can leave a value alone. Independent of the process locale.
std::optional<double> readTypedNumber(const char* text);
// The same, 0 when there is no number.
double parseTypedNumber(const char* text);

// Upper-cases ASCII letters in place; other bytes (UTF-8 sequences included) stay as they are.
void toUpperInPlace(char* text);

// UTF-8 <-> UTF-16 for zero-terminated texts; the lengths count the terminating zero.
// Invalid input answers 0 (lengths) or false (conversions).
std::size_t utf8ToWideLength(const char* utf8);
bool utf8ToWide(const char* utf8, char16_t* out, std::size_t outUnits);
std::size_t wideToUtf8Length(const char16_t* wide);
bool wideToUtf8(const char16_t* wide, char* out, std::size_t outBytes);
