/*
 * Turns UTF-8 paths into the file system's spelling and opens, reads, writes and copies files
 * through them; it also copies module resources, reads typed numbers and converts between UTF-8
 * and UTF-16. The path functions go through nativePath, whose empty answer means a refused path,
 * so they test for that before touching the disk. fopenWithAlert adds a queued message to a failed
 * fopenUtf8, and the folder copies use both. Shared state is small: the vendor name behind its
 * lock and the documents folder, which is worked out once.
 */
#include "core/FileUtils.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/Alerts.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/ReplaceFile.h"
#include "platform/Resources.h"
#include "platform/Utf8.h"

namespace {

std::mutex gVendorLock;
std::string gVendorName = "ZelkAudio";

constexpr std::size_t kMaxModeChars = 63;

}  // namespace

void setVendorNameText(const char* vendor) {
    std::lock_guard guard(gVendorLock);
    gVendorName = vendor ? vendor : "";
}

// Answers a copy made under the lock, so a setVendorNameText on another thread cannot change the
// text while the caller uses it.
std::string vendorNameText() {
    std::lock_guard guard(gVendorLock);
    return gVendorName;
}

std::string nativePath(const char* path) {
    if (!path || !*path) return {};
    const std::size_t len = std::strlen(path);
    // The length is tested before the conversion, so an overlong path is refused whole and can
    // never name some other, shorter path.
    if (len > platform::kMaxPathBytes) return {};
    return platform::toNativePath(std::string_view(path, len));
}

FILE* fopenUtf8(const char* path, const char* mode) {
    if (!mode || std::strlen(mode) > kMaxModeChars) return nullptr;
    const std::string native = nativePath(path);
    if (native.empty()) return nullptr;
    return platform::openFile(native, mode);
}

// Only queues the message; the box appears when the GUI thread next runs Alerts::showPending. The
// same file failing again while its message still waits adds nothing, as Alerts::add drops equal
// pairs.
void queueFileAccessAlert(const char* path, bool writing) {
    const std::string caption = vendorNameText() + " : File Access Error";
    std::string text = std::string("Failed to ") + (writing ? "write to" : "read from") + " file " +
                       (path ? path : "") +
                       "\nThis is often due to permissions settings\nYour data has not been " +
                       (writing ? "saved" : "loaded");
    Alerts::instance().add(caption.c_str(), text.c_str());
}

FILE* fopenWithAlert(const char* path, const char* mode) {
    FILE* f = fopenUtf8(path, mode);
    if (f) return f;
    queueFileAccessAlert(path, mode && std::strchr(mode, 'w'));
    return nullptr;
}

void openIfstreamUtf8(std::ifstream& stream, const char* path) {
    const std::string native = nativePath(path);
    if (native.empty()) {
        // A refused path sets the same bit as a failed open, so one test of the stream covers both
        // cases.
        stream.setstate(std::ios::failbit);
        return;
    }
    // Binary mode keeps the bytes as they are on disk, with no line-end translation. The stream
    // must not be open already, since open on an open stream fails.
    stream.open(platform::fsPath(native), std::ios::in | std::ios::binary);
}

void openOfstreamUtf8(std::ofstream& stream, const char* path) {
    const std::string native = nativePath(path);
    if (native.empty()) {
        stream.setstate(std::ios::failbit);
        return;
    }
    stream.open(platform::fsPath(native), std::ios::out | std::ios::binary | std::ios::trunc);
}

WholeFileRead readWholeFile(const char* path, std::vector<std::uint8_t>& out,
                            std::size_t maxBytes) {
    const std::string native = nativePath(path);
    if (native.empty()) return WholeFileRead::Failed;
    switch (platform::readRegularFile(native, out, maxBytes)) {
        case platform::FileRead::Read: return WholeFileRead::Read;
        case platform::FileRead::Missing: return WholeFileRead::Missing;
        // Leaves the switch for the shared return below, so any answer other than Read or Missing
        // counts as Failed.
        case platform::FileRead::Failed: break;
    }
    return WholeFileRead::Failed;
}

bool writeFileReplacing(const char* path, const void* data, std::size_t size) {
    const std::string target = nativePath(path);
    if (target.empty()) return false;
    // The temporary name must fit the path limit as well.
    if (target.size() + platform::kTemporaryNameExtraBytes > platform::kMaxPathBytes) return false;
    // The target is an ordinary user file, readable by others.
    return platform::writeFileReplacing(target, data, size, 0644);
}

const std::string& getDocumentsFolder() {
    // A function-local static is initialised once even when several threads arrive together, and
    // the reference stays valid afterwards. A documents folder moved while the process runs is not
    // noticed.
    static const std::string folder = platform::documentsFolder();
    return folder;
}

namespace {

// What copyTree does with a destination file that already exists.
enum class ExistingFiles { Overwrite, Keep };

bool isRealFolder(const std::string& path) {
    return platform::fileInfo(path, false).kind == platform::FileKind::Folder;
}

// Copies in blocks of up to 16384 bytes until fread answers 0. That happens at the end of the file
// and on a read error alike, so ferror decides which it was.
bool copyFileBytes(FILE* in, FILE* out) {
    char buffer[16384];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, n, out) != n) ok = false;
    return ok && !std::ferror(in);
}

// Both paths must end in a separator, because names are appended directly. The destination folder
// itself must exist already; only folders below it are made here. An entry that fails is skipped
// and its neighbours are still copied.
void copyTree(const std::string& destination, const std::string& source, int depth,
              ExistingFiles existing) {
    if (depth > 64) return;  // deeper than any real folder tree; stops runaway recursion
    std::vector<std::string> names;
    if (!platform::listFolder(source, names)) return;
    // The dot test also removes "." and "..", which would otherwise send the recursion back into
    // the same folder or up to its parent.
    std::erase_if(names, [](const std::string& name) { return name.empty() || name[0] == '.'; });
    const bool keep = existing == ExistingFiles::Keep;
    for (const std::string& name : names) {
        const std::string from = source + name;
        const std::string to = destination + name;
        // Not followed: a link is neither followed nor copied, so a link to a parent cannot loop
        // and a link out of the tree cannot drag foreign files along.
        const platform::FileKind kind = platform::fileInfo(from, false).kind;
        if (kind == platform::FileKind::Folder) {
            // The extra 1 is the separator added to the path for the recursive call.
            if (to.size() + 1 > platform::kMaxPathBytes) continue;
            if (!platform::makeFolder(to)) continue;
            // Keeping the user's files also means writing only into real folders of theirs,
            // never through a link or into a file that carries a folder's name.
            if (keep && !isRealFolder(to)) continue;
            copyTree(to + platform::pathSeparator(), from + platform::pathSeparator(), depth + 1,
                     existing);
        } else if (kind == platform::FileKind::Regular) {
            // The user's own file (or link, or anything else of that name).
            if (keep && platform::fileInfo(to, false).kind != platform::FileKind::Missing) continue;
            // The source is opened first, so an unreadable source neither creates the destination
            // nor truncates an existing one.
            FILE* in = fopenWithAlert(from.c_str(), "rb");
            if (!in) continue;
            FILE* out = nullptr;
            if (keep) {
                // "x": created only when nothing (not even a dangling link) has that name by
                // now; a file another copy made meanwhile is kept like the user's own.
                errno = 0;
                out = fopenUtf8(to.c_str(), "wbx");
                // fopenUtf8 can refuse a path before any open is tried, which leaves errno alone.
                // Clearing it beforehand keeps an old EEXIST from hiding the alert for such a
                // failure.
                if (!out && errno != EEXIST) queueFileAccessAlert(to.c_str(), true);
            } else {
                out = fopenWithAlert(to.c_str(), "wb");
            }
            if (!out) {
                std::fclose(in);
                continue;
            }
            const bool copied = copyFileBytes(in, out);
            std::fclose(in);
            // A file this copy created but could not finish is removed rather than left half
            // written (it holds nothing of the user's).
            if (std::fclose(out) != 0 || !copied) {
                // Only in Keep mode did the "x" open prove that the file is new and belongs to
                // this copy. The fclose in the condition stands first so that it runs even after a
                // failed copy; it also reports buffered bytes that could not be written.
                if (keep) platform::removeFile(to);
            }
        }
    }
}

}  // namespace

void copyFolderRecursive(const char* destination, const char* source) {
    const std::string to = nativePath(destination);
    const std::string from = nativePath(source);
    if (to.empty() || from.empty()) return;
    copyTree(platform::withTrailingSeparator(to), platform::withTrailingSeparator(from), 0, ExistingFiles::Overwrite);
}

void copyFolderRecursiveKeepingFiles(const char* destination, const char* source) {
    const std::string to = nativePath(destination);
    const std::string from = nativePath(source);
    if (to.empty() || from.empty()) return;
    copyTree(platform::withTrailingSeparator(to), platform::withTrailingSeparator(from), 0, ExistingFiles::Keep);
}

bool loadResourceCopy(const char* name, const char* type, char** data, std::size_t* size) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    const platform::ResourceView r = platform::findModuleResource(name, type);
    if (!r.found) return true;
    // The resource exists, so the answer is false, but without both out pointers nothing is
    // allocated that the caller could not free.
    if (!data || !size) return false;
    char* copy = new char[r.size + 1];
    if (r.size) std::memcpy(copy, r.data, r.size);
    // The extra byte lets a text resource be used as a C string; it is not counted in the size.
    copy[r.size] = 0;
    *data = copy;
    *size = r.size;
    return false;
}

// A typed 0 and a text without a number both answer 0 here; callers that must tell them apart use
// readTypedNumber.
double parseTypedNumber(const char* text) {
    return readTypedNumber(text).value_or(0.0);
}

std::optional<double> readTypedNumber(const char* text) {
    if (!text) return std::nullopt;
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    const auto isLetter = [&](char c) { return lower(c) >= 'a' && lower(c) <= 'z'; };
    // The comparisons stop at the first mismatch, so a text shorter than three letters is not read
    // past its zero.
    if (isLetter(text[0]) && lower(text[0]) == 'p' && lower(text[1]) == 'h' &&
        lower(text[2]) == 'i')
        return (1.0 + std::sqrt(5.0)) / 2.0;

    // Works on a copy of at most 31 characters, since the "k" and the comma are overwritten below.
    // What follows the number is ignored: "12 kHz" becomes "12 .Hz", reads as 12 and gives 12000.
    std::string s(text, strnlen(text, 31));
    double scale = 1.0;
    if (const std::size_t k = s.find('k'); k != std::string::npos) {
        s[k] = '.';
        scale = 1000.0;
    }
    // The comma is a decimal point, not a thousands mark: "1,234" reads as 1.234.
    if (const std::size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';

    // strtod's leading-number rules, without its locale: blanks, sign, digits, one point, exponent.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    const bool negative = i < s.size() && s[i] == '-';
    // from_chars takes no "+", so the sign is skipped here and applied at the end. A second sign
    // fails the digit test, so "--5" is no number.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    // Only digits start a number: from_chars would also read "inf" and "nan".
    const auto digit = [&](std::size_t at) {
        return at < s.size() && s[at] >= '0' && s[at] <= '9';
    };
    double value = 0.0;
    if (digit(i)) {
        if (std::from_chars(s.data() + i, s.data() + s.size(), value).ec != std::errc())
            return std::nullopt;
    } else if (i < s.size() && s[i] == '.' && digit(i + 1)) {
        // from_chars wants a digit first; ".5" is still a number.
        std::string withZero(1, '0');
        // "k5" arrives here as ".5", is read as "0.5" and ends as 500 after the scale.
        withZero.append(s, i, std::string::npos);
        if (std::from_chars(withZero.data(), withZero.data() + withZero.size(), value).ec !=
            std::errc())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    const double typed = (negative ? -value : value) * scale;
    // The scale can overflow a value that from_chars accepted: "1e308k" is 1e308 times 1000, which
    // is infinite.
    if (!std::isfinite(typed)) return std::nullopt;
    return typed;
}

void toUpperInPlace(char* text) {
    if (!text) return;
    // Bytes of multi-byte UTF-8 characters are 0x80 or above and so fall outside a to z.
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

namespace {

// Decodes one UTF-16 code point; answers the units used, 0 on an unpaired surrogate.
std::size_t decodeUtf16(const char16_t* p, std::uint32_t& cp) {
    const std::uint32_t u = p[0];
    if (u < 0xD800 || u > 0xDFFF) { cp = u; return 1; }
    if (u > 0xDBFF) return 0;
    // Reading one unit ahead stays inside the text: after a high surrogate there is at least the
    // terminating zero, which is no low surrogate and answers 0.
    const std::uint32_t low = p[1];
    if (low < 0xDC00 || low > 0xDFFF) return 0;
    cp = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    return 2;
}

}  // namespace

std::size_t utf8ToWideLength(const char* utf8) {
    if (!utf8) return 0;
    const long units = platform::utf16Length(utf8);
    // An empty text needs 1 unit for its zero, so 0 always means null or invalid input.
    return units < 0 ? 0 : static_cast<std::size_t>(units) + 1;
}

bool utf8ToWide(const char* utf8, char16_t* out, std::size_t outUnits) {
    // The length call has already refused invalid UTF-8, so the loop below decodes without
    // checking again. On false nothing has been written to out.
    const std::size_t need = utf8ToWideLength(utf8);
    if (!need || !out || outUnits < need) return false;
    std::string_view text(utf8);
    while (!text.empty()) {
        std::uint32_t cp = 0;
        text.remove_prefix(platform::decodeUtf8(text, cp));
        if (cp >= 0x10000) {
            // Splits the 20 bits above 0x10000 into two halves. U+1F600 leaves 0xF600, whose upper
            // ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(cp);
        }
    }
    *out = 0;
    return true;
}

std::size_t wideToUtf8Length(const char16_t* wide) {
    if (!wide) return 0;
    // Starts at 1 for the terminating zero: "é" is one unit and answers 3.
    std::size_t bytes = 1;
    while (*wide) {
        std::uint32_t cp = 0;
        const std::size_t n = decodeUtf16(wide, cp);
        if (!n) return 0;
        bytes += platform::utf8Bytes(cp);
        wide += n;
    }
    return bytes;
}

bool wideToUtf8(const char16_t* wide, char* out, std::size_t outBytes) {
    const std::size_t need = wideToUtf8Length(wide);
    if (!need || !out || outBytes < need) return false;
    while (*wide) {
        std::uint32_t cp = 0;
        // decodeUtf16 cannot answer 0 here, which would stop the loop from advancing, because
        // wideToUtf8Length has walked the same text.
        wide += decodeUtf16(wide, cp);
        out += platform::encodeUtf8(cp, out);
    }
    *out = 0;
    return true;
}
