// Ardour 7 as a host of each product's bundle. Its VST 3 scanner describes the bundle in a cache
// file; its headless Lua tool runs tests/vst3/ardour_session.lua, which adds the plug-in to a track
// on the dummy audio backend, sets three parameters, saves, reloads, reads them back and saves
// again. The checks read what the tools print and the plug-in state inside both session files.
// Last, Ardour's own window (on the test run's X server, driven with xdotool as a user would)
// opens the plug-in's editors from its mixer: the generic one, then the plug-in's own, closed and
// opened again, its pixels read each time; with a warning box over the plug-in's editor,
// Ardour's window is seen to redraw and take input while the box is up; and a menu choice made in
// the plug-in's editor comes back when the session Ardour saved is loaded again.
//
// Ardour keeps a VST 3 plug-in's state in the session file as the base64 text of a preset
// container (the public .vstpreset layout): "VST3", a 32-bit version, the class id as 32 hex
// digits, the 64-bit offset of the chunk list; the list is "List", a 32-bit count and per entry a
// four-character id, a 64-bit offset and a 64-bit size, all little-endian. The "Comp" entry is the
// component's own state, the plug-in's chunk.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "core/JsonText.h"
#include "editor/CDIB.h"
#include "editor/PngWriter.h"
#include "editor/XmlParser.h"
#include "hosts/HostDisplay.h"
#include "hosts/HostProducts.h"
#include "hosts/HostSupport.h"
#include "support/TestEnvironment.h"
#include "support/XTestSupport.h"

namespace {

// ---- Readers of Ardour's files -----------------------------------------------------------------

struct PresetContainer {
    std::string classId;  // the 32 hex digits as written
    std::map<std::string, std::vector<std::uint8_t>> entries;
};

// Reads the little-endian number of sizeof(T) bytes at `offset`; false when it does not fit.
template <class T>
bool readLittleEndian(const std::vector<std::uint8_t>& bytes, std::uint64_t offset, T& value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t{bytes[offset + i]} << (8 * i);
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
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        const auto last = first + static_cast<std::ptrdiff_t>(size);
        if (!container.entries.emplace(id, std::vector<std::uint8_t>(first, last)).second) {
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
    for (const auto& [name, at, size] :
         {std::tuple{"Comp", compAt, comp.size()}, std::tuple{"Cont", contAt, cont.size()}}) {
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
        std::size_t at;  // byte to change, or the size to cut to when `cut`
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
    EXPECT_EQ(hosts::fromBase64(*chunk), bytesOf("ours"));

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

// ---- The hosts ---------------------------------------------------------------------------------

namespace fs = std::filesystem;
using Record = std::vector<std::string>;

const fs::path kArdourLibraries = "/usr/lib/ardour7";
const fs::path kScanner = kArdourLibraries / "ardour-vst3-scanner";
const fs::path kLuaTool = "/usr/bin/ardour7-lua";

// Lines a tool or a library under it prints for an error: on standard output Ardour's
// "[ERROR]:" and the session script's "error:" (parameter names are printed there too, and one
// could hold the word); on standard error any line with "error" in it, as the C libraries
// report a failed call.
std::vector<std::string> errorLines(const hosts::ChildResult& run) {
    std::vector<std::string> found;
    for (const std::string& line : hosts::splitLines(run.out)) {
        if (line.rfind("error:", 0) == 0 || line.find("[ERROR]") != std::string::npos)
            found.push_back(line);
    }
    for (const std::string& line : hosts::splitLines(run.err)) {
        std::string lower = line;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("error") != std::string::npos) found.push_back(line);
    }
    return found;
}

using hosts::parameterName;

// The class id in the product's record is as Ardour writes it: the 16 bytes in the order Linux
// hosts read them, in hex.
class ArdourHost : public ::testing::TestWithParam<hosts::HostProduct> {
protected:
    void SetUp() override {
        const std::string& name = GetParam().name;
        const fs::path bundle = hosts::bundlePath(name);
        ASSERT_TRUE(fs::exists(bundle / "Contents" / "x86_64-linux" / (name + ".so")))
            << "no bundle at " << bundle << " (build the target " << name << "_vst3)";
        ASSERT_TRUE(fs::exists(kScanner) && fs::exists(kLuaTool))
            << "Ardour 7 is not installed (Debian package ardour; scripts/deps.sh installs it)";
        home_ = std::make_unique<hosts::HostHome>(bundle);
        // The scanner needs Ardour's libraries; the Lua tool's wrapper script adds them itself.
        home_->setEnv("LD_LIBRARY_PATH", kArdourLibraries.string());
    }

    // The scanner on the bundle in ~/.vst3; it writes its cache entry under XDG_CACHE_HOME,
    // where Ardour's plug-in discovery reads it.
    hosts::ChildResult scan() {
        return hosts::runChild(*home_, {kScanner.string(), "-f", home_->installedBundle().string()},
                               hosts::currentTestName() + ".scanner");
    }

    // The scanner's cache files (one per bundle).
    std::vector<fs::path> cacheFiles() const {
        std::vector<fs::path> files;
        const fs::path folder = home_->cacheHome() / "ardour7" / "vst";
        if (!fs::exists(folder)) return files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".v3i") files.push_back(entry.path());
        }
        return files;
    }

    std::unique_ptr<hosts::HostHome> home_;
};

TEST_P(ArdourHost, ScannerCacheDescribesTheBundle) {
    const hosts::ChildResult run = scan();
    ASSERT_TRUE(run.succeeded()) << run.describe() << "; see " << run.transcript;
    EXPECT_EQ(errorLines(run), std::vector<std::string>());
    const auto files = cacheFiles();
    ASSERT_EQ(files.size(), 1u) << "see " << run.transcript;
    hosts::keepFile(files.front(), hosts::currentTestName() + ".v3i");

    std::string error;
    const auto entry = readScannerEntry(testsupport::readFile(files.front().string()), error);
    ASSERT_TRUE(entry) << error;
    const std::map<std::string, std::string> expected = {
        {"uid", GetParam().classIdHex},
        {"name", GetParam().name},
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

// The plug-in's state in a session file, decoded; null with the reason in `error` when it cannot
// be.
JsonPtr readSessionState(const fs::path& file, const std::string& classIdHex, std::string& error) {
    const auto text = readSessionChunk(testsupport::readFile(file.string()), classIdHex, error);
    if (!text) return nullptr;
    const auto bytes = hosts::fromBase64(*text);
    if (!bytes) {
        error = "the chunk is no base64 text";
        return nullptr;
    }
    const auto container = parsePresetContainer(*bytes, error);
    if (!container || container->classId != classIdHex || !container->entries.count("Comp")) {
        if (container) error = "no component state of our class";
        return nullptr;
    }
    JsonPtr document = hosts::decodeStateChunk(container->entries.at("Comp"), &error);
    if (!document) error = "the component state is no state chunk: " + error;
    return document;
}

// The same, with a failure added when it cannot be read.
JsonPtr sessionState(const fs::path& file, const std::string& classIdHex) {
    std::string error;
    JsonPtr document = readSessionState(file, classIdHex, error);
    if (!document) ADD_FAILURE() << file << ": " << error;
    return document;
}

// The normalised value of a parameter in a decoded state (its current program's values), if
// the state holds one.
std::optional<double> stateValue(const cJSON* state, const char* identifier) {
    const cJSON* presets = jsonArrayMember(state, "presets");
    const cJSON* values =
        jsonObjectMember(presets ? cJSON_GetArrayItem(presets, 0) : nullptr, "parameters");
    const cJSON* value = values ? jsonNumberMember(values, identifier) : nullptr;
    if (!value) return std::nullopt;
    return value->valuedouble;
}

TEST_P(ArdourHost, LuaSessionKeepsParametersAndState) {
    const hosts::HostProduct& product = GetParam();
    const std::unique_ptr<PlugBase> model = product.makeModel();
    PlugBase& plug = *model;
    ASSERT_EQ(plug.getNumParams(), product.deviceParams);
    // The session sets plain values (the units Ardour shows a VST 3 parameter in); none is the
    // parameter's default.
    const std::vector<hosts::PlainEdit>& edits = product.edits;
    for (const hosts::PlainEdit& p : edits)
        ASSERT_NE(plug.getParameterPlain(p.id), p.plain) << "the fixture must move " << p.id;
    ASSERT_TRUE(scan().succeeded());

    // ardour7-lua [--] script args: "--" keeps a negative value from being read as an option.
    const fs::path folder = home_->root() / "session";
    std::vector<std::string> argv = {
        kLuaTool.string(), "--",  QV_ARDOUR_SESSION_SCRIPT, folder.string(), "hostcheck",
        product.name,      "VST3"};
    for (const hosts::PlainEdit& p : edits) {
        argv.push_back(parameterName(plug, p.id));
        argv.push_back(formatJsonNumber(p.plain));
    }
    const hosts::ChildResult run = hosts::runChild(*home_, argv, hosts::currentTestName());
    const std::string test = hosts::currentTestName();
    for (const char* file : {"hostcheck.ardour", "reloaded.ardour"}) {
        if (fs::exists(folder / file)) hosts::keepFile(folder / file, test + "." + file);
    }
    EXPECT_TRUE(run.succeeded()) << run.describe() << "; see " << run.transcript;
    EXPECT_EQ(errorLines(run), std::vector<std::string>());

    std::map<std::string, std::vector<Record>> lines;
    for (const std::string& line : hosts::splitLines(run.out)) {
        Record fields = hosts::splitTabs(line);
        const std::string keyword = fields.front();
        fields.erase(fields.begin());
        lines[keyword].push_back(fields);
    }
    ASSERT_EQ(lines["done"].size(), 1u)
        << "the script did not reach its end; see " << run.transcript;

    // What the host found, and its ports: Ardour names a port after its bus and groups it
    // under the bus name.
    EXPECT_EQ(lines["plugin"],
              (std::vector<Record>{{product.name, "Qorvane", "Instrument", product.classIdHex}}));
    EXPECT_EQ(lines["io"], (std::vector<Record>{
                               {"in", "audio", "0", "Stereo In 1", "Stereo In"},
                               {"in", "audio", "1", "Stereo In 2", "Stereo In"},
                               {"in", "midi", "0", "MIDI In", "MIDI In"},
                               {"out", "audio", "0", "Stereo Out 1", "Stereo Out"},
                               {"out", "audio", "1", "Stereo Out 2", "Stereo Out"},
                               {"out", "midi", "0", "MIDI Out", "MIDI Out"},
                           }));

    // Ardour offers the automatable parameters as controls: the plug-in's own, in order, named
    // as the plug-in names them (the program change and the MIDI pseudo-parameters are not
    // automatable, so they are not among them).
    const auto& params = lines["param"];
    ASSERT_EQ(params.size(), static_cast<std::size_t>(plug.getNumParams()));
    for (std::int32_t id = 0; id < plug.getNumParams(); ++id) {
        const Record& row = params[static_cast<std::size_t>(id)];
        const std::string name = parameterName(plug, id);
        if (row.size() < 2 || row[0] != std::to_string(id) || row[1] != name) {
            ADD_FAILURE() << "control " << id << " is \"" << (row.size() > 1 ? row[1] : "")
                          << "\"; the plug-in names its parameter " << id << " \"" << name << "\"";
            break;
        }
    }

    // The values set read back before saving and after loading the saved session.
    const std::size_t count = edits.size();
    ASSERT_EQ(lines["set"].size(), count);
    ASSERT_EQ(lines["read"].size(), count);
    ASSERT_EQ(lines["reread"].size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const hosts::PlainEdit& p = edits[i];
        SCOPED_TRACE(parameterName(plug, p.id));
        EXPECT_EQ(lines["set"][i].at(0), std::to_string(p.id));
        EXPECT_NEAR(std::stod(lines["read"][i].at(2)), p.plain, 1e-6);
        EXPECT_NEAR(std::stod(lines["reread"][i].at(2)), p.plain, 1e-6);
    }

    // The state in both session files: the same document, holding the values set.
    const JsonPtr saved = sessionState(folder / "hostcheck.ardour", product.classIdHex);
    const JsonPtr resaved = sessionState(folder / "reloaded.ardour", product.classIdHex);
    ASSERT_TRUE(saved && resaved);
    hosts::keepBytes(printJson(saved.get(), true), test + ".hostcheck.json");
    hosts::keepBytes(printJson(resaved.get(), true), test + ".reloaded.json");
    std::vector<std::string> differences;
    jsonDifferences(saved.get(), resaved.get(), "state", differences);
    if (!differences.empty()) {
        std::string shown;
        for (std::size_t i = 0; i < differences.size() && i < 12; ++i) {
            shown += "\n  " + differences[i];
        }
        ADD_FAILURE() << "the state saved after reloading differs from the state saved before in "
                      << differences.size() << " places (before | after):" << shown;
    }
    const cJSON* presets = jsonArrayMember(saved.get(), "presets");
    const cJSON* values =
        jsonObjectMember(presets ? cJSON_GetArrayItem(presets, 0) : nullptr, "parameters");
    ASSERT_TRUE(values) << "no parameter values in the saved state";
    for (const hosts::PlainEdit& p : edits) {
        SCOPED_TRACE(product.identifier(p.id));
        const cJSON* value = jsonNumberMember(values, product.identifier(p.id));
        ASSERT_TRUE(value);
        EXPECT_NEAR(plug.normalizedToPlain(p.id, static_cast<float>(value->valuedouble)), p.plain,
                    1e-4);
    }

    // The insert effects' rows of every algorithm, which a program keeps beside the device
    // parameters, did not move: they are what a fresh instance holds (a program Ardour applies
    // as it adds the plug-in once put the selected algorithm's rows to their minimum).
    void* chunk = nullptr;
    const VstInt32 size = plug.getChunk(&chunk, false);
    ASSERT_GT(size, 0);
    const JsonPtr fresh = hosts::decodeStateChunk(chunk, static_cast<std::size_t>(size));
    ASSERT_TRUE(fresh);
    const cJSON* freshPresets = jsonArrayMember(fresh.get(), "presets");
    const cJSON* freshProgram = freshPresets ? cJSON_GetArrayItem(freshPresets, 0) : nullptr;
    const cJSON* savedProgram = cJSON_GetArrayItem(presets, 0);
    ASSERT_TRUE(freshProgram && savedProgram);
    std::vector<std::string> moved;
    int blocks = 0;
    for (const cJSON* member = freshProgram->child; member; member = member->next) {
        // "ifxParameters", "soundIfxParameters", "kitIfxParameters"
        if (!member->string || !std::string_view(member->string).ends_with("fxParameters"))
            continue;
        ++blocks;
        jsonDifferences(cJSON_GetObjectItemCaseSensitive(savedProgram, member->string), member,
                        member->string, moved);
    }
    EXPECT_GT(blocks, 0) << "no insert-effect rows in the state";
    EXPECT_TRUE(moved.empty()) << moved.size()
                               << " rows moved (in Ardour | fresh), the first: " << moved.front();
}

// ---- Ardour's own window
// -------------------------------------------------------------------------

const fs::path kArdour = "/usr/bin/ardour";  // the package's wrapper of the program

// Ardour's settings for a run on the test's X server: the dummy audio backend, started at once
// (no setup dialog), and the first-run wizard taken as done.
void writeArdourSettings(const hosts::HostHome& home) {
    const fs::path dir = home.configHome() / "ardour7";
    fs::create_directories(dir);
    testsupport::writeFile(
        (dir / "config").string(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Ardour>\n"
        "  <Config>\n"
        "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n"
        "    <Option name=\"try-autostart-engine\" value=\"1\"/>\n"
        "  </Config>\n"
        "  <Extra>\n"
        "    <AudioMIDISetup>\n"
        "      <EngineStates>\n"
        "        <State backend=\"None (Dummy)\" driver=\"Normal Speed\" device=\"Silence\" "
        "input-device=\"\" output-device=\"\" sample-rate=\"48000\" buffer-size=\"1024\" "
        "n-periods=\"0\" input-latency=\"0\" output-latency=\"0\" lm-input=\"\" lm-output=\"\" "
        "active=\"1\" use-buffered-io=\"0\" midi-option=\"1 in, 1 out, Silence\" lru=\"1\">\n"
        "          <MIDIDevices/>\n"
        "        </State>\n"
        "      </EngineStates>\n"
        "    </AudioMIDISetup>\n"
        "  </Extra>\n"
        "</Ardour>\n");
    // The mark of a first run that is over.
    testsupport::writeFile((dir / ".a7").string(), "");
}

// Where the plug-in's entry is in the first track's processor box of Ardour 7.3's mixer, from the
// main window's corner (the mixer's default layout), and a point of its red background.
constexpr int kEntryX = 332;
constexpr int kEntryY = 214;
constexpr int kEntryBackgroundX = 300;

// The main window's page buttons "Edit" and "Mix", from its top-right corner.
constexpr int kPageButtonsFromRight = 21;
constexpr int kEditButtonY = 43;
constexpr int kMixButtonY = 72;

bool reddish(long pixel) {
    const long r = (pixel >> 16) & 0xFF;
    const long g = (pixel >> 8) & 0xFF;
    const long b = pixel & 0xFF;
    return pixel >= 0 && r > g + 25 && r > b + 25;
}

std::unique_ptr<CDIB> copyOf(const CDIB& picture) {
    auto copy = std::make_unique<CDIB>(picture.getWidth(), picture.getHeight(), false);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x) copy->setPixel(x, y, picture.getPixel(x, y));
    return copy;
}

bool samePicture(const CDIB& a, const CDIB& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixel(x, y) != b.getPixel(x, y)) return false;
    return true;
}

// How many colours the picture holds, counted up to `enough`.
int coloursIn(const CDIB& picture, int enough) {
    std::vector<std::uint32_t> seen;
    for (int y = 0; y < picture.getHeight(); y += 3)
        for (int x = 0; x < picture.getWidth(); x += 3) {
            const std::uint32_t p = picture.getPixel(x, y);
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
                seen.push_back(p);
                if (static_cast<int>(seen.size()) >= enough) return enough;
            }
        }
    return static_cast<int>(seen.size());
}

// Lines of Ardour's output that tell of a window gone from under someone: X protocol errors
// (Ardour's and the plug-in's) and GTK's warnings about widgets that cannot be realised.
std::vector<std::string> windowTroubleLines(const hosts::ChildResult& run) {
    std::vector<std::string> found;
    for (const std::string* text : {&run.out, &run.err})
        for (const std::string& line : hosts::splitLines(*text))
            for (const char* sign : {"BadWindow", "BadDrawable", "X error", "gtk_widget_realize",
                                     "GLib-GObject-CRITICAL", "Gtk-CRITICAL"})
                if (line.find(sign) != std::string::npos) {
                    found.push_back(line);
                    break;
                }
    return found;
}

// Ardour's window on the session, run on a thread of its own; ended (its whole process group)
// when the object goes.
class ArdourWindowRun {
public:
    ArdourWindowRun(const hosts::HostHome& home, const fs::path& session, const std::string& name) {
        hosts::ChildOptions options;
        options.timeout = std::chrono::seconds(600);
        options.started = [this](int pid) { pid_.store(pid); };
        thread_ = std::thread([this, &home, session, name, options] {
            result_ = hosts::runChild(home, {kArdour.string(), "-n", "-a", session.string()}, name,
                                      options);
            ended_.store(true);
        });
    }
    ~ArdourWindowRun() { end(); }

    // Ends Ardour (it asks nothing on SIGTERM's way out; SIGKILL after a grace) and answers what
    // it printed.
    const hosts::ChildResult& end() {
        if (thread_.joinable()) {
            const int pid = pid_.load();
            if (pid > 0) ::kill(-pid, SIGTERM);
            if (!xtest::waitUntil([this] { return ended_.load(); }, {}, std::chrono::seconds(20)) &&
                pid > 0)
                ::kill(-pid, SIGKILL);
            thread_.join();
        }
        return result_;
    }

private:
    std::atomic<int> pid_{0};
    std::atomic<bool> ended_{false};
    hosts::ChildResult result_;
    std::thread thread_;
};

// The plug-in window of Ardour after a "Plug: <name>" window was asked for: what the test sees of
// the plug-in's own editor in it.
struct EditorSight {
    unsigned long window = 0;  // Ardour's plug-in window
    unsigned long plugin = 0;  // the plug-in's window inside it
    xtest::ScreenRect windowRect;
    xtest::ScreenRect pluginRect;
    std::unique_ptr<CDIB> picture;  // the plug-in's window as the screen shows it

    std::string describe() const {
        const auto size = [](const xtest::ScreenRect& r) {
            return std::to_string(r.width) + " x " + std::to_string(r.height);
        };
        if (!window) return "no plug-in window is shown";
        if (!plugin)
            return "the plug-in window (" + size(windowRect) + ") holds no window of the plug-in";
        return "the plug-in window is " + size(windowRect) + ", the plug-in's window in it " +
               size(pluginRect);
    }
};

EditorSight lookAtEditor(_XDisplay* display, const std::string& title) {
    EditorSight sight;
    sight.window = hosts::findTopLevelStartingWith(display, title);
    if (!sight.window) return sight;
    sight.windowRect = xtest::screenRectOf(display, sight.window);
    sight.plugin = hosts::foreignChild(display, sight.window);
    if (!sight.plugin) return sight;
    sight.pluginRect = xtest::screenRectOf(display, sight.plugin);
    if (sight.pluginRect.width > 0 && sight.pluginRect.height > 0)
        sight.picture = xtest::screenPicture(display, sight.pluginRect);
    return sight;
}

// Ardour's window on a session of the plug-in on a track, its mixer shown: what the checks of
// Ardour's own window share. Made by start() (fatal failures on the way leave it unusable).
class ArdourGui {
public:
    using Clock = std::chrono::steady_clock;

    ArdourGui(hosts::HostHome& home, const hosts::HostProduct& product, std::string test)
        : home_(home), product_(product), test_(std::move(test)), title_("Plug: " + product.name) {}

    // Makes the session, starts Ardour on it and shows its mixer with the plug-in's entry.
    void start() {
        const fs::path folder = home_.root() / "gui";
        const hosts::ChildResult made =
            hosts::runChild(home_,
                            {kLuaTool.string(), "--", QV_ARDOUR_SESSION_SCRIPT, folder.string(),
                             "gui", product_.name, "VST3", "--add-only"},
                            test_ + ".session");
        ASSERT_TRUE(made.succeeded() && made.out.find("\ndone") != std::string::npos)
            << made.describe() << "; see " << made.transcript;
        writeArdourSettings(home_);

        display_ = hosts::openDisplay();
        ASSERT_TRUE(display_) << "no display";
        d = display_.get();
        // Nothing of an earlier run may be taken for this one's windows.
        ASSERT_EQ(hosts::findTopLevelStartingWith(d, "gui - Ardour"), 0ul);

        ardour_ =
            std::make_unique<ArdourWindowRun>(home_, folder / "gui.ardour", test_ + ".ardour");
        picture_.watchArea({0, 0, 1920, 1200});
        // Starting the engine and loading the plug-in take long on a busy machine.
        ASSERT_TRUE(xtest::waitUntil(
            [&] { return (main = hosts::findTopLevelStartingWith(d, "gui - Ardour")) != 0; }, {},
            std::chrono::seconds(180)))
            << "Ardour's window did not show; see " << hosts::logDir() / (test_ + ".ardour.log");
        mainRect = xtest::screenRectOf(d, main);
        entryX_ = mainRect.x + kEntryX;
        entryY_ = mainRect.y + kEntryY;

        // The mixer (Alt+M), with the plug-in's entry where a user would find it.
        ASSERT_TRUE(showMainPage("alt+m",
                                 [&] {
                                     return reddish(hosts::screenPixel(
                                         d, mainRect.x + kEntryBackgroundX, entryY_));
                                 }))
            << "no plug-in entry in the mixer; see " << shot("mixer");
    }

    // Asks Ardour's main window for a page with its keyboard shortcut (again every 5 s, as a
    // busy machine may drop one) until `shown` holds; false when it did not within a minute.
    bool showMainPage(const std::string& shortcut, const std::function<bool()>& shown) {
        auto lastAsk = Clock::time_point{};
        return xtest::waitUntil(
            shown,
            [&] {
                if (Clock::now() - lastAsk > std::chrono::seconds(5)) {
                    lastAsk = Clock::now();
                    xtest::xdotool({"key", "--window", std::to_string(main), shortcut});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            },
            std::chrono::seconds(60));
    }

    // The whole screen as a PNG beside the transcripts.
    fs::path shot(const std::string& what) {
        const fs::path path = hosts::logDir() / (test_ + "." + what + ".png");
        xtest::writeScreenPng(d, {0, 0, 1920, 1200}, path.string());
        return path;
    }

    // A double click on the plug-in's entry (with Alt: the generic editor).
    Clock::time_point doubleClick(bool alt) {
        std::vector<std::string> args = {"mousemove", std::to_string(entryX_),
                                         std::to_string(entryY_)};
        if (alt) args.insert(args.end(), {"keydown", "alt"});
        args.insert(args.end(), {"click", "--repeat", "2", "--delay", "60", "1"});
        if (alt) args.insert(args.end(), {"keyup", "alt"});
        EXPECT_TRUE(xtest::xdotool(args));
        // The pointer leaves the editors alone (no hover marks in the pictures).
        xtest::xdotool({"mousemove", "1919", "1199"});
        return Clock::now();
    }

    // A double click that a busy machine delivers too slowly for one is clicked again, once no
    // window has come of it for a while.
    void clickAgainWhileNoWindow(bool alt, Clock::time_point& clicked) {
        if (!hosts::findTopLevelStartingWith(d, title_) &&
            Clock::now() - clicked > std::chrono::seconds(30)) {
            std::printf("no window 30 s after the double click: clicking again\n");
            clicked = doubleClick(alt);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    // Opens the plug-in's own editor with a double click on the entry and waits until the
    // plug-in's window fills Ardour's below its bar, moved to the screen's corner, drawn: the same
    // picture twice in a row, or the picture `expected` when given. False, with what was seen in
    // `sight`, when it did not within the deadline.
    bool showCustomEditor(EditorSight& sight, const CDIB* expected = nullptr) {
        Clock::time_point clicked = doubleClick(false);
        std::unique_ptr<CDIB> previous;
        return xtest::waitUntil(
            [&] {
                sight = lookAtEditor(d, title_);
                if (!sight.picture || sight.windowRect.x != 0 || sight.windowRect.y != 0 ||
                    sight.pluginRect.width < 600 || sight.pluginRect.height < 400 ||
                    coloursIn(*sight.picture, 16) < 16)
                    return false;
                if (expected) return samePicture(*sight.picture, *expected);
                // The same picture twice in a row: the editor has finished drawing.
                const bool settled = previous && samePicture(*sight.picture, *previous);
                previous = copyOf(*sight.picture);
                return settled;
            },
            [&] {
                // Ardour puts a window it shows at the pointer; moved to the screen's corner
                // (as a user would drag it) the editor is whole on the screen every time.
                if (sight.window && (sight.windowRect.x != 0 || sight.windowRect.y != 0))
                    xtest::xdotool({"windowmove", std::to_string(sight.window), "0", "0"});
                clickAgainWhileNoWindow(false, clicked);
            },
            std::chrono::seconds(150));
    }

    // The session file Ardour's window has open (and saves to).
    fs::path sessionFile() const { return home_.root() / "gui" / "gui.ardour"; }

    // Ends Ardour and answers what it printed.
    const hosts::ChildResult& end() { return ardour_->end(); }

    const std::string& title() const { return title_; }

    _XDisplay* d = nullptr;
    unsigned long main = 0;  // Ardour's main window
    xtest::ScreenRect mainRect;

private:
    hosts::HostHome& home_;
    const hosts::HostProduct& product_;
    std::string test_;
    std::string title_;  // of Ardour's window of the plug-in's editor
    hosts::DisplayPtr display_;
    std::unique_ptr<ArdourWindowRun> ardour_;
    xtest::FailurePicture picture_;
    int entryX_ = 0;
    int entryY_ = 0;
};

TEST_P(ArdourHost, CustomEditorShowsAfterTheGenericOneAndAfterEveryClose) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(fs::exists(kArdour)) << "Ardour 7 is not installed";
    ASSERT_TRUE(scan().succeeded());
    ArdourGui gui(*home_, GetParam(), hosts::currentTestName());
    ASSERT_NO_FATAL_FAILURE(gui.start());
    _XDisplay* d = gui.d;
    const std::string& title = gui.title();
    using Clock = ArdourGui::Clock;

    // The generic editor: Alt and a double click on the entry. Ardour builds thousands of
    // controls before it draws the window.
    Clock::time_point clicked = gui.doubleClick(true);
    unsigned long generic = 0;
    ASSERT_TRUE(xtest::waitUntil(
        [&] {
            generic = hosts::findTopLevelStartingWith(d, title);
            return generic && xtest::bandPainted(d, generic, 300, 30);
        },
        [&] { gui.clickAgainWhileNoWindow(true, clicked); }, std::chrono::seconds(240)))
        << "the generic editor did not show; see " << gui.shot("generic");
    EXPECT_EQ(hosts::foreignChild(d, generic), 0ul) << "the generic editor holds the plug-in's";
    gui.shot("generic");
    ASSERT_TRUE(hosts::requestClose(d, generic));
    ASSERT_TRUE(xtest::waitUntil([&] { return !hosts::windowViewable(d, generic); }, {},
                                 std::chrono::seconds(60)))
        << "the generic editor did not close";

    // The plug-in's own editor, a double click on the entry; closed and shown again. Each time
    // the plug-in's window fills Ardour's below its bar, drawn, the same picture every time.
    std::unique_ptr<CDIB> first;
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("opening " + std::to_string(round));
        EditorSight sight;
        const bool drawn = gui.showCustomEditor(sight, first.get());
        const fs::path path = gui.shot("custom" + std::to_string(round));
        ASSERT_TRUE(drawn) << sight.describe() << "; see " << path;
        EXPECT_GE(sight.windowRect.height, sight.pluginRect.height) << sight.describe();
        EXPECT_EQ(sight.pluginRect.x, sight.windowRect.x) << sight.describe();
        if (!first) first = std::move(sight.picture);
        ASSERT_TRUE(hosts::requestClose(d, sight.window));
        ASSERT_TRUE(xtest::waitUntil([&] { return !hosts::windowViewable(d, sight.window); }, {},
                                     std::chrono::seconds(60)))
            << "the editor did not close";
    }

    const hosts::ChildResult& run = gui.end();
    EXPECT_EQ(windowTroubleLines(run), std::vector<std::string>()) << "see " << run.transcript;
}

// Waits until the screen area shows a picture other than `before`, the same on two looks in a
// row (the drawing is over), and answers it; null when it did not within the deadline.
std::unique_ptr<CDIB> waitForNewPicture(_XDisplay* d, const xtest::ScreenRect& area,
                                        const CDIB& before) {
    std::unique_ptr<CDIB> seen;
    std::unique_ptr<CDIB> previous;
    const bool changed = xtest::waitUntil(
        [&] {
            seen = xtest::screenPicture(d, area);
            if (!seen || samePicture(*seen, before)) return false;
            const bool settled = previous && samePicture(*seen, *previous);
            previous = copyOf(*seen);
            return settled;
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); },
        std::chrono::seconds(60));
    return changed ? std::move(seen) : nullptr;
}

// A value chosen in the plug-in's own editor comes back with the saved session. On the SYSTEM
// page the MIDI channel menu (entries "1" to "16") is turned up two steps with the mouse wheel,
// as a user would, from channel 1 to 3; Ardour saves the session (Ctrl+S in its main window) and
// is ended. The plug-in's state in the session file holds the channel as the parameter's
// normalised value, like every other value; Ardour's headless Lua tool then loads the session,
// reads channel 3 (the plain value 2) and saves it again with the same value.
TEST_P(ArdourHost, ChannelChosenInTheEditorComesBackWithTheSavedSession) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(fs::exists(kArdour)) << "Ardour 7 is not installed";
    const hosts::HostProduct& product = GetParam();
    const hosts::EditorMenu& menu = product.channelMenu;
    const std::unique_ptr<PlugBase> model = product.makeModel();
    PlugBase& plug = *model;
    const char* identifier = product.identifier(menu.id);
    constexpr float kChannel3 = 2.0f;  // the plain value of the menu's third entry
    const double chosen = plug.plainToNormalized(menu.id, kChannel3);
    ASSERT_EQ(plug.getParameterPlain(menu.id), 0.0f) << identifier << " starts on channel 1";
    ASSERT_TRUE(scan().succeeded());
    const std::string test = hosts::currentTestName();
    ArdourGui gui(*home_, product, test);
    ASSERT_NO_FATAL_FAILURE(gui.start());
    _XDisplay* d = gui.d;

    EditorSight sight;
    ASSERT_TRUE(gui.showCustomEditor(sight)) << sight.describe() << "; see " << gui.shot("custom");
    // The layout's points on the screen: the editor may be zoomed (both layouts are 1184 wide).
    const double zoom = sight.pluginRect.width / 1184.0;
    const auto screenX = [&](int x) { return sight.pluginRect.x + static_cast<int>(x * zoom); };
    const auto screenY = [&](int y) { return sight.pluginRect.y + static_cast<int>(y * zoom); };
    const auto pointAt = [&](int x, int y) {
        return std::vector<std::string>{"mousemove", std::to_string(screenX(x)),
                                        std::to_string(screenY(y))};
    };
    const auto pointAway = std::vector<std::string>{"mousemove", "1919", "1199"};
    const auto withPointerBack = [&](std::vector<std::string> args) {
        args.insert(args.end(), pointAway.begin(), pointAway.end());
        return xtest::xdotool(args);
    };

    // The SYSTEM page: the editor changes at a click on its button.
    std::vector<std::string> click = pointAt(menu.pageButtonX, menu.pageButtonY);
    click.insert(click.end(), {"click", "1"});
    ASSERT_TRUE(withPointerBack(click));
    ASSERT_TRUE(waitForNewPicture(d, sight.pluginRect, *sight.picture))
        << "the SYSTEM page did not show; see " << gui.shot("system");

    // Two steps of the wheel up over the menu's value, each waited for until the value cell
    // shows it: one step the editor had not taken yet would save channel 2.
    const xtest::ScreenRect cell{screenX(menu.valueX), screenY(menu.valueY),
                                 static_cast<int>(menu.valueWidth * zoom),
                                 static_cast<int>(menu.valueHeight * zoom)};
    std::unique_ptr<CDIB> shown = xtest::screenPicture(d, cell);
    ASSERT_TRUE(shown);
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE("wheel step " + std::to_string(step));
        std::vector<std::string> wheel =
            pointAt(menu.valueX + menu.valueWidth / 2, menu.valueY + menu.valueHeight / 2);
        wheel.insert(wheel.end(), {"click", "4"});
        ASSERT_TRUE(withPointerBack(wheel));
        shown = waitForNewPicture(d, cell, *shown);
        ASSERT_TRUE(shown) << "the menu's value did not change; see " << gui.shot("wheel");
    }
    gui.shot("system-channel");

    // Ctrl+S in Ardour's main window saves the session (asked again every 10 s, as a busy
    // machine may drop one): the file is written anew and holds the plug-in's state.
    const fs::path session = gui.sessionFile();
    std::error_code failed;
    const fs::file_time_type before = fs::last_write_time(session, failed);
    ASSERT_FALSE(failed) << session << ": " << failed.message();
    std::optional<double> saved;
    std::string error = "not written since the edit";
    auto lastAsk = ArdourGui::Clock::time_point{};
    const bool written = xtest::waitUntil(
        [&] {
            const fs::file_time_type now = fs::last_write_time(session, failed);
            if (failed || now == before) return false;
            const JsonPtr state = readSessionState(session, product.classIdHex, error);
            saved = state ? stateValue(state.get(), identifier) : std::nullopt;
            if (state && !saved) error = std::string("no ") + identifier + " in the state";
            return saved.has_value();
        },
        [&] {
            if (ArdourGui::Clock::now() - lastAsk > std::chrono::seconds(10)) {
                lastAsk = ArdourGui::Clock::now();
                xtest::xdotool({"key", "--window", std::to_string(gui.main), "ctrl+s"});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        },
        std::chrono::seconds(120));
    const hosts::ChildResult& run = gui.end();
    hosts::keepFile(session, test + ".gui.ardour");
    ASSERT_TRUE(written) << "Ardour did not save the session at Ctrl+S: " << error << "; see "
                         << run.transcript;
    EXPECT_EQ(windowTroubleLines(run), std::vector<std::string>()) << "see " << run.transcript;

    // The channel in the saved state is the parameter's normalised value.
    EXPECT_NEAR(*saved, chosen, 1e-6) << identifier << " in the saved state";

    // Loaded again, the parameter reads channel 3, and the session saved then holds it too.
    const fs::path folder = session.parent_path();
    const hosts::ChildResult reload =
        hosts::runChild(*home_,
                        {kLuaTool.string(), "--", QV_ARDOUR_SESSION_SCRIPT, folder.string(), "gui",
                         product.name, "VST3", "--load", parameterName(plug, menu.id)},
                        test + ".reload");
    if (fs::exists(folder / "reloaded.ardour"))
        hosts::keepFile(folder / "reloaded.ardour", test + ".reloaded.ardour");
    ASSERT_TRUE(reload.succeeded() && reload.out.find("\ndone") != std::string::npos)
        << reload.describe() << "; see " << reload.transcript;
    // Ardour's window, ended by a signal, may leave its sound-file database (an RDF file of
    // Ardour's own settings) empty; the tool's RDF library then says so when it starts. That
    // file is Ardour's, not the plug-in's: its complaint is no error of the check.
    std::vector<std::string> errors = errorLines(reload);
    std::erase_if(errors,
                  [](const std::string& line) { return line.rfind("liblrdf: error", 0) == 0; });
    EXPECT_EQ(errors, std::vector<std::string>());
    std::vector<Record> reread;
    for (const std::string& line : hosts::splitLines(reload.out)) {
        const Record fields = hosts::splitTabs(line);
        if (fields.size() == 4 && fields[0] == "reread") reread.push_back(fields);
    }
    ASSERT_EQ(reread.size(), 1u) << "see " << reload.transcript;
    EXPECT_NEAR(std::stod(reread[0][3]), kChannel3, 1e-4)
        << "the reopened session's " << reread[0][2];
    const JsonPtr resaved = sessionState(folder / "reloaded.ardour", product.classIdHex);
    ASSERT_TRUE(resaved);
    const std::optional<double> kept = stateValue(resaved.get(), identifier);
    ASSERT_TRUE(kept) << "no " << identifier << " in the state saved after loading";
    EXPECT_NEAR(*kept, chosen, 1e-6) << identifier << " in the state saved after loading";
}

// An alert while the plug-in's editor is open: the settings name device ports for the SysEx, and
// the port layer cannot reach the JACK server it is told to use (none runs under that name) when
// the editor looks for them, so the instance asks for a warning box, which the editor's idle
// shows. While the box is up Ardour draws and takes input: its main window
// turns from the mixer to the editor page at a click on its "Edit" button and back at "Mix". Then
// the box's OK closes it and the editor's window closes at the window manager's request.
TEST_P(ArdourHost, AlertOverTheEditorLeavesArdourDrawingAndTakingInput) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(fs::exists(kArdour)) << "Ardour 7 is not installed";
    ASSERT_TRUE(scan().succeeded());
    const hosts::HostProduct& product = GetParam();
    home_->setEnv("JACK_DEFAULT_SERVER", "qv-no-server-" + std::to_string(::getpid()));
    // The product's settings as the plug-in writes them, with device ports for both directions.
    std::string key = product.name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const fs::path settings =
        home_->configHome() / "qorvane-settings" / "software" / "qorvane" / key;
    fs::create_directories(settings);
    {
        std::FILE* values = std::fopen((settings / "values.json").c_str(), "wb");
        ASSERT_NE(values, nullptr);
        std::fputs(R"({"globals":"{\"Sysex In\":\"Synth In\",\"Sysex Out\":\"Synth Out\"}"})",
                   values);
        std::fclose(values);
    }
    ArdourGui gui(*home_, product, hosts::currentTestName());
    ASSERT_NO_FATAL_FAILURE(gui.start());
    _XDisplay* d = gui.d;
    using Clock = ArdourGui::Clock;

    // The plug-in's editor opens, and the box with the product's name as its title over it.
    // Without a window manager nothing keeps the box above Ardour's plug-in window, which Ardour
    // may raise after the box came up (on a slow machine it does): a box that is there but not
    // drawn is raised, as a user would bring it up from a window list.
    Clock::time_point clicked = gui.doubleClick(false);
    unsigned long box = 0;
    ASSERT_TRUE(xtest::waitUntil(
        [&] {
            box = xtest::findTopLevel(d, product.name);
            return box != 0 && xtest::bandPainted(d, box, 200, 60);
        },
        [&] {
            gui.clickAgainWhileNoWindow(false, clicked);
            if (box != 0) xtest::xdotool({"windowraise", std::to_string(box)});
        },
        std::chrono::seconds(180)))
        << "no warning box over the editor; see " << gui.shot("alert");
    const unsigned long editor = hosts::findTopLevelStartingWith(d, gui.title());
    ASSERT_NE(editor, 0ul);
    const xtest::ScreenRect boxRect = xtest::screenRectOf(d, box);
    gui.shot("alert");

    // Ardour turns its main window from the mixer to the editor page and back at clicks on its
    // "Edit" and "Mix" buttons (at the right end of its toolbar). Its mixer strips' area, left of
    // the plug-in's window, tells the pages apart.
    const xtest::ScreenRect strips{gui.mainRect.x, gui.mainRect.y + 100, 500, 560};
    const auto stripsPicture = [&] { return xtest::screenPicture(d, strips); };
    const std::unique_ptr<CDIB> mixer = stripsPicture();
    ASSERT_TRUE(mixer);
    const auto clickPage = [&](int y) {
        xtest::xdotool({"mousemove",
                        std::to_string(gui.mainRect.x + gui.mainRect.width - kPageButtonsFromRight),
                        std::to_string(gui.mainRect.y + y), "click", "1", "mousemove", "1919",
                        "1199"});
    };
    std::unique_ptr<CDIB> now;
    clickPage(kEditButtonY);
    const bool redrawn = xtest::waitUntil(
        [&] {
            now = stripsPicture();
            return now && !samePicture(*now, *mixer);
        },
        {}, std::chrono::seconds(60));
    const fs::path editorPage = gui.shot("alert-editor-page");
    EXPECT_TRUE(redrawn) << "Ardour's window did not turn to its editor page while the box was "
                            "up; see "
                         << editorPage;
    EXPECT_TRUE(hosts::windowViewable(d, box)) << "the box went; see " << editorPage;
    if (redrawn) {
        clickPage(kMixButtonY);
        const bool back = xtest::waitUntil(
            [&] {
                now = stripsPicture();
                return now && samePicture(*now, *mixer);
            },
            {}, std::chrono::seconds(60));
        EXPECT_TRUE(back) << "Ardour's mixer did not come back; see " << gui.shot("alert-mixer");
    }

    // The box's OK closes it. Without a window manager nothing keeps the box above Ardour's
    // plug-in window, which Ardour may raise at the clicks in its main window: the box is raised
    // first, as a user would bring it up from a window list.
    xtest::xdotool({"windowraise", std::to_string(box)});
    const int okX = boxRect.x + boxRect.width / 2;
    const int okY = boxRect.y + boxRect.height - 16 - 14;
    EXPECT_TRUE(
        xtest::xdotool({"mousemove", std::to_string(okX), std::to_string(okY), "click", "1"}));
    xtest::xdotool({"mousemove", "1919", "1199"});
    EXPECT_TRUE(xtest::waitUntil([&] { return !hosts::windowViewable(d, box); }, {},
                                 std::chrono::seconds(60)))
        << "the box did not close at its OK; see " << gui.shot("answered");
    gui.shot("answered");

    ASSERT_TRUE(hosts::requestClose(d, editor));
    EXPECT_TRUE(xtest::waitUntil([&] { return !hosts::windowViewable(d, editor); }, {},
                                 std::chrono::seconds(60)))
        << "the editor did not close";
    const hosts::ChildResult& run = gui.end();
    EXPECT_EQ(windowTroubleLines(run), std::vector<std::string>()) << "see " << run.transcript;
}

INSTANTIATE_TEST_SUITE_P(Products, ArdourHost, ::testing::ValuesIn(hosts::hostProducts()),
                         hosts::productName);

}  // namespace
