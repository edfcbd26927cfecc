// Ardour 7 as a host of the rack bundle. Its VST 3 scanner describes the bundle in a cache file;
// its headless Lua tool runs tests/vst3/ardour_session.lua, which adds the plug-in to a track on
// the dummy audio backend, sets three parameters, saves, reloads, reads them back and saves
// again. The checks read what the tools print and the plug-in state inside both session files.
//
// Ardour keeps a VST 3 plug-in's state in the session file as the base64 text of a preset
// container (the public .vstpreset layout): "VST3", a 32-bit version, the class id as 32 hex
// digits, the 64-bit offset of the chunk list; the list is "List", a 32-bit count and per entry a
// four-character id, a 64-bit offset and a 64-bit size, all little-endian. The "Comp" entry is the
// component's own state, the plug-in's chunk.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <tuple>

#include "core/JsonText.h"
#include "core/ZipEnvelope.h"
#include "device/DeviceMidiPorts.h"
#include "device/Plug.h"
#include "device/RackParams.h"
#include "editor/XmlParser.h"
#include "support/FakeHost.h"
#include "support/FakeMidiPorts.h"
#include "support/TestEnvironment.h"

namespace {

// ---- Readers of Ardour's files -----------------------------------------------------------------

// Strict base64 (RFC 4648 alphabet, "=" only as the last one or two characters); whitespace is
// skipped. Nothing for any other character or a length the padding does not fit.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
    const auto valueOf = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string digits;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        digits += c;
    }
    if (digits.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=')
        ++padding;
    std::vector<std::uint8_t> bytes;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const bool pad = i >= digits.size() - padding;
        const int value = pad ? 0 : valueOf(digits[i]);
        if (value < 0) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    bytes.resize(bytes.size() - padding);
    return bytes;
}

struct PresetContainer {
    std::string classId;  // the 32 hex digits as written
    std::map<std::string, std::vector<std::uint8_t>> entries;
};

// Reads a little-endian number of N bytes at `offset`; false when it does not fit.
template <class T>
bool readLittleEndian(const std::vector<std::uint8_t>& bytes, std::uint64_t offset, T& value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= std::uint64_t{bytes[offset + i]} << (8 * i);
    value = static_cast<T>(v);
    return true;
}

// The container's class id and entries; nothing, with the reason in `error`, when any field or
// range does not fit the bytes.
std::optional<PresetContainer> parsePresetContainer(const std::vector<std::uint8_t>& bytes,
                                                    std::string& error) {
    constexpr std::size_t kHeaderSize = 4 + 4 + 32 + 8;
    constexpr std::size_t kEntrySize = 4 + 8 + 8;
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "VST3", 4) != 0) {
        error = "no VST3 header";
        return std::nullopt;
    }
    PresetContainer container;
    container.classId.assign(reinterpret_cast<const char*>(bytes.data()) + 8, 32);
    std::uint64_t listOffset = 0;
    readLittleEndian(bytes, 40, listOffset);
    std::uint32_t count = 0;
    if (listOffset > bytes.size() || bytes.size() - listOffset < 8 ||
        std::memcmp(bytes.data() + listOffset, "List", 4) != 0 ||
        !readLittleEndian(bytes, listOffset + 4, count)) {
        error = "no chunk list at the offset the header gives";
        return std::nullopt;
    }
    if (count > (bytes.size() - listOffset - 8) / kEntrySize) {
        error = "the chunk list has more entries than bytes";
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = listOffset + 8 + std::uint64_t{i} * kEntrySize;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        readLittleEndian(bytes, at + 4, offset);
        readLittleEndian(bytes, at + 12, size);
        if (offset > bytes.size() || size > bytes.size() - offset) {
            error = "a chunk reaches past the end";
            return std::nullopt;
        }
        const std::string id(reinterpret_cast<const char*>(bytes.data()) + at, 4);
        if (!container.entries
                 .emplace(id, std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(offset),
                                                        bytes.begin() +
                                                            static_cast<long>(offset + size)))
                 .second) {
            error = "chunk " + id + " twice";
            return std::nullopt;
        }
    }
    return container;
}

// An XML text parsed in place: the document keeps pointers into the buffer.
struct XmlText {
    explicit XmlText(const std::string& text)
        : buffer(new char[text.size() + 1]), document(nullptr) {
        std::memcpy(buffer.get(), text.data(), text.size());
        buffer[text.size()] = '\0';
        document.reset(parseXmlText(buffer.get(), text.size()));
    }
    std::string error() const { return document ? document->error : "no document"; }
    std::unique_ptr<char[]> buffer;
    XmlDocumentPtr document;
};

const char* attributeOf(const XmlNode* node, std::string_view name) {
    for (char** a = node->attributes; a[0] != nullptr; a += 2)
        if (name == a[0]) return a[1];
    return nullptr;
}

std::map<std::string, std::string> attributesOf(const XmlNode* node) {
    std::map<std::string, std::string> all;
    for (char** a = node->attributes; a[0] != nullptr; a += 2) all[a[0]] = a[1];
    return all;
}

const XmlNode* childNamed(const XmlNode* node, std::string_view name) {
    for (const XmlNode* child = node->firstChild; child; child = child->nextInOrder)
        if (child->name && name == child->name) return child;
    return nullptr;
}

// Every element named `name` below `node`, in document order.
void collectElements(const XmlNode* node, std::string_view name,
                     std::vector<const XmlNode*>& found) {
    for (const XmlNode* child = node->firstChild; child; child = child->nextInOrder) {
        if (child->name && name == child->name) found.push_back(child);
        collectElements(child, name, found);
    }
}

// The attributes of the one VST3Info element of a scanner cache file; nothing, with the reason
// in `error`, when the text is no such file.
std::optional<std::map<std::string, std::string>> readScannerEntry(const std::string& text,
                                                                   std::string& error) {
    const XmlText xml(text);
    if (!xml.document || xml.document->error[0] != '\0' || !xml.document->name ||
        std::string_view(xml.document->name) != "VST3Cache") {
        error = "no VST3Cache document: " + xml.error();
        return std::nullopt;
    }
    std::vector<const XmlNode*> infos;
    collectElements(xml.document.get(), "VST3Info", infos);
    if (infos.size() != 1) {
        error = std::to_string(infos.size()) + " VST3Info elements";
        return std::nullopt;
    }
    return attributesOf(infos.front());
}

// The base64 text of the <vst3><chunk> of the one VST 3 processor whose unique-id is
// `classIdHex`; nothing, with the reason in `error`, when there is none or more than one.
std::optional<std::string> readSessionChunk(const std::string& text, std::string_view classIdHex,
                                            std::string& error) {
    const XmlText xml(text);
    if (!xml.document || xml.document->error[0] != '\0') {
        error = "unreadable session file: " + xml.error();
        return std::nullopt;
    }
    std::vector<const XmlNode*> processors;
    collectElements(xml.document.get(), "Processor", processors);
    std::vector<const XmlNode*> ours;
    for (const XmlNode* p : processors) {
        const char* type = attributeOf(p, "type");
        const char* id = attributeOf(p, "unique-id");
        if (type && id && std::string_view(type) == "vst3" && classIdHex == id) ours.push_back(p);
    }
    if (ours.size() != 1) {
        error = std::to_string(ours.size()) + " processors of the plug-in";
        return std::nullopt;
    }
    const XmlNode* state = childNamed(ours.front(), "vst3");
    const XmlNode* chunk = state ? childNamed(state, "chunk") : nullptr;
    if (!chunk) {
        error = "the processor has no <vst3><chunk>";
        return std::nullopt;
    }
    return std::string(chunk->text);
}

// ---- Readers of the plug-in's state ------------------------------------------------------------

// The state document of a chunk in either form (JSON text with its terminating zero, or the
// "ZIP " envelope); null when it is neither.
JsonPtr parseStateChunk(const std::vector<std::uint8_t>& chunk) {
    if (ZipEnvelope::hasMagic(chunk.data(), chunk.size())) {
        const auto text = ZipEnvelope::unwrap(chunk.data(), chunk.size());
        if (!text) return nullptr;
        return parseJson(std::string_view(text->data(), std::strlen(text->data())));
    }
    const auto* text = reinterpret_cast<const char*>(chunk.data());
    const auto end = std::find(chunk.begin(), chunk.end(), std::uint8_t{0});
    return parseJson(std::string_view(text, static_cast<std::size_t>(end - chunk.begin())));
}

// Where two JSON values differ: one "path: a | b" line per differing leaf, member or element.
// Members are matched by name (the k-th of a name with the k-th), elements by position.
void jsonDifferences(const cJSON* a, const cJSON* b, const std::string& path,
                     std::vector<std::string>& out) {
    const auto text = [](const cJSON* item) {
        return item ? printJson(item, false) : std::string("(missing)");
    };
    if (!a || !b || a->type != b->type || !(cJSON_IsObject(a) || cJSON_IsArray(a))) {
        if (text(a) != text(b)) out.push_back(path + ": " + text(a) + " | " + text(b));
        return;
    }
    if (cJSON_IsArray(a)) {
        const cJSON* x = a->child;
        const cJSON* y = b->child;
        for (int i = 0; x || y; ++i) {
            jsonDifferences(x, y, path + "[" + std::to_string(i) + "]", out);
            x = x ? x->next : nullptr;
            y = y ? y->next : nullptr;
        }
        return;
    }
    // The k-th member called `name` of `object`, or null.
    const auto member = [](const cJSON* object, const char* name, int k) -> const cJSON* {
        for (const cJSON* m = object->child; m; m = m->next)
            if (m->string && std::string_view(m->string) == name && k-- == 0) return m;
        return nullptr;
    };
    const auto occurrence = [](const cJSON* object, const cJSON* item) {
        int k = 0;
        for (const cJSON* m = object->child; m != item; m = m->next)
            if (m->string && std::string_view(m->string) == item->string) ++k;
        return k;
    };
    for (const cJSON* x = a->child; x; x = x->next) {
        if (!x->string) continue;
        jsonDifferences(x, member(b, x->string, occurrence(a, x)), path + "." + x->string, out);
    }
    for (const cJSON* y = b->child; y; y = y->next) {
        if (y->string && !member(a, y->string, occurrence(b, y)))
            jsonDifferences(nullptr, y, path + "." + y->string, out);
    }
}

// ---- Tests of the readers ----------------------------------------------------------------------

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ArdourFileReaders, Base64DecodesPaddingAndRefusesWhatIsNotBase64) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"", std::string()},
        {"TWFu", std::string("Man")},
        {"TWE=", std::string("Ma")},
        {"TQ==", std::string("M")},
        {"TW\nFu\r\n", std::string("Man")},
        {"AP8A", std::string("\x00\xff\x00", 3)},
        {"TWF", std::nullopt},     // length not a multiple of four
        {"T===", std::nullopt},    // more padding than a group can have
        {"TQ=a", std::nullopt},    // padding inside
        {"TW-u", std::nullopt},    // URL alphabet
        {"TWFu\"", std::nullopt},  // anything else
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto bytes = decodeBase64(c.text);
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value());
        if (bytes) {
            EXPECT_EQ(*bytes, bytesOf(*c.bytes));
        }
    }
}

// A container as Ardour writes it: component and controller state, then the list.
std::vector<std::uint8_t> makeContainer(std::string_view comp, std::string_view cont) {
    std::vector<std::uint8_t> bytes = bytesOf("VST3");
    const auto put = [&bytes](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(1, 4);
    const auto id = bytesOf("56534551544258546F62726163650000");
    bytes.insert(bytes.end(), id.begin(), id.end());
    const std::uint64_t compAt = 48;
    const std::uint64_t contAt = compAt + comp.size();
    put(contAt + cont.size(), 8);
    bytes.insert(bytes.end(), comp.begin(), comp.end());
    bytes.insert(bytes.end(), cont.begin(), cont.end());
    const auto list = bytesOf("List");
    bytes.insert(bytes.end(), list.begin(), list.end());
    put(2, 4);
    for (const auto& [name, at, size] : {std::tuple{"Comp", compAt, comp.size()},
                                         std::tuple{"Cont", contAt, cont.size()}}) {
        bytes.insert(bytes.end(), name, name + 4);
        put(at, 8);
        put(size, 8);
    }
    return bytes;
}

TEST(ArdourFileReaders, PresetContainerGivesItsEntriesAndRefusesBrokenRanges) {
    std::string error;
    const auto whole = makeContainer("{\"a\":1}", "xy");
    const auto container = parsePresetContainer(whole, error);
    ASSERT_TRUE(container) << error;
    EXPECT_EQ(container->classId, "56534551544258546F62726163650000");
    EXPECT_EQ(container->entries.at("Comp"), bytesOf("{\"a\":1}"));
    EXPECT_EQ(container->entries.at("Cont"), bytesOf("xy"));

    // Each damaged copy is refused with a reason, never read past its end.
    const std::size_t listAt = 48 + 7 + 2;
    struct Damage {
        const char* what;
        std::size_t at;        // byte to change, or the size to cut to when `cut`
        std::uint8_t value;
        bool cut;
    };
    const Damage damages[] = {
        {"magic", 0, 'X', false},
        {"list offset past the end", 40, 0xFF, false},
        {"list offset at the top bits", 47, 0x80, false},
        {"list id", listAt, 'l', false},
        {"entry count", listAt + 7, 0x7F, false},
        {"entry offset", listAt + 8 + 4, 0xF0, false},
        {"entry size", listAt + 8 + 12 + 7, 0x01, false},
        {"cut inside the list", listAt + 8 + 20 + 10, 0, true},
        {"cut inside the header", 20, 0, true},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        auto bytes = whole;
        if (d.cut)
            bytes.resize(d.at);
        else
            bytes[d.at] = d.value;
        error.clear();
        EXPECT_FALSE(parsePresetContainer(bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ArdourFileReaders, SessionChunkIsTakenFromThePlugInsOwnProcessorOnly) {
    const std::string id = "56534551544258546F62726163650000";
    const std::string other =
        "<Processor type=\"vst3\" unique-id=\"00000000000000000000000000000000\">"
        "<vst3><chunk>b3RoZXI=</chunk></vst3></Processor>";
    const std::string ours = "<Processor name=\"Tobrace\" type=\"vst3\" unique-id=\"" + id +
                             "\"><Automation/><vst3 last-preset-uri=\"\"><Port id=\"0\" "
                             "value=\"1\"/><chunk>\n  b3Vycw==\n</chunk></vst3></Processor>";
    const auto session = [](const std::string& routes) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Session version=\"7003\"><Routes>"
               "<Route name=\"Plug\">" +
               routes + "</Route></Routes></Session>\n";
    };
    std::string error;
    const auto chunk = readSessionChunk(session(other + ours), id, error);
    ASSERT_TRUE(chunk) << error;
    EXPECT_EQ(decodeBase64(*chunk), bytesOf("ours"));

    EXPECT_FALSE(readSessionChunk(session(other), id, error));
    EXPECT_FALSE(readSessionChunk(session(ours + ours), id, error));
    EXPECT_FALSE(readSessionChunk(session(ours).substr(0, 120), id, error));
}

TEST(ArdourFileReaders, ScannerEntryIsTheOneClassOfTheCacheFile) {
    const auto cache = [](const std::string& infos) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VST3Cache version=\"2\" "
               "bundle=\"/b/T.vst3\" module=\"/b/T.vst3/Contents/x86_64-linux/T.so\">\n" +
               infos + "</VST3Cache>\n";
    };
    const std::string info =
        "  <VST3Info uid=\"56534551544258546F62726163650000\" name=\"Tobrace\" "
        "vendor=\"Qorvane\" n_inputs=\"2\"/>\n";
    std::string error;
    const auto entry = readScannerEntry(cache(info), error);
    ASSERT_TRUE(entry) << error;
    EXPECT_EQ(entry->at("name"), "Tobrace");
    EXPECT_EQ(entry->at("n_inputs"), "2");
    EXPECT_EQ(entry->size(), 4u);

    EXPECT_FALSE(readScannerEntry(cache(""), error));
    EXPECT_FALSE(readScannerEntry(cache(info + info), error));
    EXPECT_FALSE(readScannerEntry("<Other>" + info + "</Other>", error));
    EXPECT_FALSE(readScannerEntry(cache(info).substr(0, 100), error));
}

TEST(ArdourFileReaders, StateChunkIsReadInBothForms) {
    const std::string text = "{\"presets\":[{\"parameters\":\"default\"}]}";
    std::vector<std::uint8_t> plain = bytesOf(text);
    plain.push_back(0);
    const std::vector<std::uint8_t>& plainChunk = plain;
    const auto zipped = ZipEnvelope::wrap(plain.data(), plain.size(), 6);
    ASSERT_FALSE(zipped.empty());
    for (const auto* chunk : {&plainChunk, &zipped}) {
        const JsonPtr document = parseStateChunk(*chunk);
        ASSERT_TRUE(document);
        EXPECT_EQ(printJson(document.get(), false), text);
    }
    auto broken = zipped;
    broken.resize(broken.size() - 4);
    EXPECT_FALSE(parseStateChunk(broken));
    EXPECT_FALSE(parseStateChunk(bytesOf("VST3")));
}

// ---- Running the tools ---------------------------------------------------------------------

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit by itself
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs argv with the extra environment, waiting at most `seconds`; stdout and stderr go to
// files in `folder` named after `name`, which stay as the transcript.
ToolRun runTool(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                int seconds, const std::string& folder, const std::string& name) {
    ToolRun run;
    const std::string outPath = folder + "/" + name + ".out";
    const std::string errPath = folder + "/" + name + ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = testsupport::readFile(outPath);
    run.err = testsupport::readFile(errPath);
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Lines a tool or the library under it prints for an error (Ardour's "[ERROR]:", the session
// script's "error:", the C libraries' "... error ..." of a failed call).
std::vector<std::string> errorLines(const ToolRun& run) {
    std::vector<std::string> found;
    for (const std::string* text : {&run.out, &run.err})
        for (const std::string& line : linesOf(*text)) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower.find("error") != std::string::npos) found.push_back(line);
        }
    return found;
}

const std::string kArdourLibraries = "/usr/lib/ardour7";
const std::string kScanner = kArdourLibraries + "/ardour-vst3-scanner";
const std::string kLuaTool = "/usr/bin/ardour7-lua";
const std::string kClassIdHex = "56534551544258546F62726163650000";

class ArdourHost : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bundle = std::getenv("QV_TOBRACE_VST3");
        if (!bundle || !std::filesystem::exists(bundle))
            GTEST_SKIP() << "no bundle: QV_TOBRACE_VST3 names none";
        if (!std::filesystem::exists(kScanner) || !std::filesystem::exists(kLuaTool))
            GTEST_SKIP() << "Ardour 7 is not installed (Debian package ardour)";
        const char* logs = std::getenv("QV_HOST_LOG_DIR");
        logFolder = std::string(logs ? logs : "/tmp") + "/ardour/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(logFolder);
        std::filesystem::create_directories(logFolder);
        home = root.file("home");
        std::filesystem::create_directories(home + "/.vst3");
        linkedBundle = home + "/.vst3/Tobrace.vst3";
        std::filesystem::create_directory_symlink(std::filesystem::absolute(bundle), linkedBundle);
        env = {{"HOME", home},
               {"XDG_CONFIG_HOME", home + "/.config"},
               {"XDG_CACHE_HOME", home + "/.cache"},
               {"XDG_DATA_HOME", home + "/.local/share"},
               {"QORVANE_MIDI_API", "jack"}};
    }

    // Runs the scanner on the linked bundle; its cache entry lands under XDG_CACHE_HOME.
    ToolRun scan() {
        auto scanEnv = env;
        scanEnv["LD_LIBRARY_PATH"] = kArdourLibraries;
        return runTool({kScanner, "-f", linkedBundle}, scanEnv, 120, logFolder, "scanner");
    }

    // The scanner's cache files (one per bundle).
    std::vector<std::string> cacheFiles() const {
        std::vector<std::string> files;
        const std::string folder = home + "/.cache/ardour7/vst";
        if (!std::filesystem::exists(folder)) return files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".v3i") files.push_back(entry.path().string());
        return files;
    }

    testsupport::TempDir root;
    std::string home;
    std::string linkedBundle;
    std::string logFolder;
    std::map<std::string, std::string> env;
};

TEST_F(ArdourHost, ScannerCacheDescribesTheBundle) {
    const ToolRun run = scan();
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(errorLines(run), std::vector<std::string>());
    const auto files = cacheFiles();
    ASSERT_EQ(files.size(), 1u);
    std::filesystem::copy_file(files.front(), logFolder + "/Tobrace.v3i");
    std::string error;
    const auto entry = readScannerEntry(testsupport::readFile(files.front()), error);
    ASSERT_TRUE(entry) << error;
    const std::map<std::string, std::string> expected = {
        {"uid", kClassIdHex},  // the class id in the order Linux hosts read it
        {"name", "Tobrace"},
        {"vendor", "Qorvane"},
        {"category", "Instrument"},
        {"version", "1.02"},
        {"sdk-version", "VST 3.6.9"},
        {"url", ""},
        {"email", ""},
        {"n_inputs", "2"},
        {"n_outputs", "2"},
        {"n_aux_inputs", "0"},
        {"n_aux_outputs", "0"},
        {"n_midi_inputs", "1"},
        {"n_midi_outputs", "1"},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(entry->count(name));
        EXPECT_EQ(entry->at(name), value);
    }
}

// Scripted MIDI ports for the plug-in object the checks compare with.
class FakeMidiPortFactory : public MidiPortFactory {
public:
    std::unique_ptr<platform::MidiIn> createIn(const std::string&) override {
        return system.createIn();
    }
    std::unique_ptr<platform::MidiOut> createOut(const std::string&) override {
        return system.createOut();
    }
    testsupport::FakeMidiSystem system;
};

// The session script's lines by keyword.
struct SessionTranscript {
    std::vector<std::vector<std::string>> plugin, io, params, set, read, reread, saved;
    bool done = false;
    std::vector<std::string> unknown;
};

SessionTranscript readTranscript(const std::string& out) {
    SessionTranscript t;
    const std::map<std::string, std::vector<std::vector<std::string>>*> byKeyword = {
        {"plugin", &t.plugin}, {"io", &t.io},         {"param", &t.params}, {"set", &t.set},
        {"read", &t.read},     {"reread", &t.reread}, {"saved", &t.saved}};
    for (const std::string& line : linesOf(out)) {
        auto fields = fieldsOf(line);
        if (line == "done") {
            t.done = true;
        } else if (const auto it = byKeyword.find(fields.front());
                   fields.size() > 1 && it != byKeyword.end()) {
            fields.erase(fields.begin());
            it->second->push_back(fields);
        }
    }
    return t;
}

// Plain values (as Ardour shows VST 3 parameters) the session sets: none is the parameter's
// default, one sits below zero, one is a two-state switch.
struct SetParameter {
    std::int32_t id;
    double plain;
};
const SetParameter kSetParameters[] = {
    {tobrace::kSysTempo, 140},
    {tobrace::kSysFineTune, -17},
    {tobrace::kSysAllNotesOffRcv, 0},
};

TEST_F(ArdourHost, LuaSessionKeepsParametersAndState) {
    // The plug-in object the host's view is compared with, in a home of its own.
    testsupport::IsolatedHome plugHome;
    FakeMidiPortFactory ports;
    setMidiPortFactoryForTesting(&ports);
    testsupport::FakeHost host;
    auto plug = std::make_unique<tobrace::Plug>(&testsupport::FakeHost::callback);

    ASSERT_EQ(scan().exitCode, 0);
    const std::string sessionFolder = root.file("session");
    std::vector<std::string> argv = {kLuaTool, "--", std::string(QV_SOURCE_DIR) +
                                                         "/tests/vst3/ardour_session.lua",
                                     sessionFolder, "hostcheck", "Tobrace", "VST3"};
    for (const SetParameter& p : kSetParameters) {
        char name[128] = {};
        plug->getParameterName(p.id, name, sizeof(name));
        argv.push_back(name);
        argv.push_back(formatJsonNumber(p.plain));
    }
    const ToolRun run = runTool(argv, env, 600, logFolder, "session");
    for (const char* file : {"hostcheck.ardour", "reloaded.ardour"})
        if (std::filesystem::exists(sessionFolder + "/" + file))
            std::filesystem::copy_file(sessionFolder + "/" + file, logFolder + "/" + file);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(errorLines(run), std::vector<std::string>());
    const SessionTranscript t = readTranscript(run.out);
    ASSERT_TRUE(t.done) << run.out.substr(0, 4000) << run.err.substr(0, 4000);

    // Who the host found, and its ports: the buses' names are the port groups.
    ASSERT_EQ(t.plugin.size(), 1u);
    EXPECT_EQ(t.plugin[0], (std::vector<std::string>{"Tobrace", "Qorvane", "Instrument",
                                                     kClassIdHex}));
    const std::vector<std::vector<std::string>> ports_ = {
        {"in", "audio", "0", "Stereo In 1", "Stereo In"},
        {"in", "audio", "1", "Stereo In 2", "Stereo In"},
        {"in", "midi", "0", "MIDI In", "MIDI In"},
        {"out", "audio", "0", "Stereo Out 1", "Stereo Out"},
        {"out", "audio", "1", "Stereo Out 2", "Stereo Out"},
        {"out", "midi", "0", "MIDI Out", "MIDI Out"},
    };
    EXPECT_EQ(t.io, ports_);

    // Ardour lists the automatable parameters: the plug-in's own, in order, by the plug-in's
    // names (the program-change and MIDI pseudo-parameters are not automatable).
    ASSERT_EQ(t.params.size(), static_cast<std::size_t>(plug->getNumParams()));
    for (std::int32_t i = 0; i < plug->getNumParams(); ++i) {
        char name[128] = {};
        plug->getParameterName(i, name, sizeof(name));
        const auto& row = t.params[static_cast<std::size_t>(i)];
        ASSERT_GE(row.size(), 2u);
        if (row[0] != std::to_string(i) || row[1] != name) {
            ADD_FAILURE() << "parameter " << i << ": Ardour shows " << row[0] << " \"" << row[1]
                          << "\", the plug-in names it \"" << name << "\"";
            break;
        }
    }

    // The values set are read back before saving and after loading.
    ASSERT_EQ(t.set.size(), std::size(kSetParameters));
    ASSERT_EQ(t.read.size(), std::size(kSetParameters));
    ASSERT_EQ(t.reread.size(), std::size(kSetParameters));
    for (std::size_t i = 0; i < std::size(kSetParameters); ++i) {
        SCOPED_TRACE(t.set[i][1]);
        EXPECT_EQ(t.set[i][0], std::to_string(kSetParameters[i].id));
        EXPECT_NEAR(std::stod(t.read[i][2]), kSetParameters[i].plain, 1e-6);
        EXPECT_NEAR(std::stod(t.reread[i][2]), kSetParameters[i].plain, 1e-6);
    }

    // The plug-in's state in both session files: the same document, holding the values set.
    std::vector<JsonPtr> documents;
    for (const char* file : {"hostcheck.ardour", "reloaded.ardour"}) {
        SCOPED_TRACE(file);
        std::string error;
        const auto text = readSessionChunk(testsupport::readFile(sessionFolder + "/" + file),
                                           kClassIdHex, error);
        ASSERT_TRUE(text) << error;
        const auto bytes = decodeBase64(*text);
        ASSERT_TRUE(bytes);
        const auto container = parsePresetContainer(*bytes, error);
        ASSERT_TRUE(container) << error;
        EXPECT_EQ(container->classId, kClassIdHex);
        ASSERT_TRUE(container->entries.count("Comp"));
        JsonPtr document = parseStateChunk(container->entries.at("Comp"));
        ASSERT_TRUE(document) << "the component state is no state chunk";
        testsupport::writeFile(logFolder + "/" + file + ".json", printJson(document.get(), true));
        documents.push_back(std::move(document));
    }
    std::vector<std::string> differences;
    jsonDifferences(documents[0].get(), documents[1].get(), "state", differences);
    if (!differences.empty()) {
        std::string shown;
        for (std::size_t i = 0; i < differences.size() && i < 12; ++i)
            shown += "\n  " + differences[i];
        ADD_FAILURE() << "the state saved after reloading differs from the state saved before in "
                      << differences.size() << " places (before | after):" << shown;
    }
    const cJSON* presets = jsonArrayMember(documents[0].get(), "presets");
    const cJSON* parameters =
        jsonObjectMember(presets ? cJSON_GetArrayItem(presets, 0) : nullptr, "parameters");
    ASSERT_TRUE(parameters);
    for (const SetParameter& p : kSetParameters) {
        SCOPED_TRACE(tobrace::rackParamIdentifier(p.id));
        const cJSON* value = jsonNumberMember(parameters, tobrace::rackParamIdentifier(p.id));
        ASSERT_TRUE(value);
        EXPECT_NEAR(plug->normalizedToPlain(p.id, static_cast<float>(value->valuedouble)), p.plain,
                    1e-4);
    }

    plug.reset();
    setMidiPortFactoryForTesting(nullptr);
}

}  // namespace
