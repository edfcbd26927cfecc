// The bundles in a JUCE-based host (tools/vst3host): what the host lists, processes, saves and
// shows, read from the tool's output and compared with the product's model built in this
// process. The checks every product passes take the product as their parameter; the rest drive
// the rack's model.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/QorGlobalPreferences.h"
#include "device/MIDIMap.h"
#include "device/SysexCodec.h"
#include "hosts/HostProducts.h"
#include "hosts/HostSupport.h"
#include "platform/SettingsStore.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"

namespace {

namespace fs = std::filesystem;
using Record = std::vector<std::string>;

constexpr std::int32_t kDeviceParams = 3126;
constexpr std::uint32_t kProgId = 0x70726F67;
constexpr std::uint32_t kPitchBendId = 0x70697463;
constexpr std::uint32_t kAftertouchId = 0x61667474;
constexpr std::uint32_t kControllerId = 0x6374726C;
// Part n's column of a part parameter (n from 0).
constexpr std::int32_t partParam(std::int32_t part1Id, std::int32_t part) {
    return part1Id + part * tobrace::kPartParams.stride;
}

using hosts::parameterName;

// The host program the checks drive: this build's tools/vst3host, or another build of it that
// the environment names: QV_VST3HOST the program and QV_HOST_PRODUCTS_DIR that build's products.
// A Windows build (the program's name ends in ".exe") runs under Wine: it is given paths on
// Wine's drive Z: (the root), and the DLL inside the bundle, which JUCE on Windows loads by the
// path it is given.
struct HostProgram {
    std::vector<std::string> command;  // "wine" for a Windows program, then the program
    bool windows = false;

    static const HostProgram& get() {
        static const HostProgram program = [] {
            HostProgram p;
            const char* env = std::getenv("QV_VST3HOST");
#ifdef QV_VST3HOST_PATH
            const std::string exe = env && *env ? env : QV_VST3HOST_PATH;
#else
            const std::string exe = env && *env ? env : "vst3host";
#endif
            p.windows = exe.size() > 4 && exe.compare(exe.size() - 4, 4, ".exe") == 0;
            if (p.windows) p.command.push_back("wine");
            p.command.push_back(exe);
            return p;
        }();
        return program;
    }

    std::string path(const fs::path& file) const {
        return windows ? "Z:" + file.string() : file.string();
    }
    // The plug-in's binary in a bundle, for this host's system.
    fs::path binary(const fs::path& bundle, const std::string& product) const {
        return windows ? bundle / "Contents" / "x86_64-win" / (product + ".vst3")
                       : bundle / "Contents" / "x86_64-linux" / (product + ".so");
    }
    // What the host is given to load.
    std::string loadPath(const fs::path& installed, const std::string& product) const {
        return windows ? path(binary(installed, product)) : installed.string();
    }
};

// One run of the tool in a fresh home; its records are its output lines split at tabs.
struct HostRun {
    hosts::ChildResult result;
    std::vector<Record> records;

    std::vector<Record> all(const std::string& kind) const {
        std::vector<Record> found;
        for (const auto& r : records) {
            if (!r.empty() && r[0] == kind) found.push_back(r);
        }
        return found;
    }
    // A "param <tag> <id> <JUCE's value> <controller's value> <plain> <text>" record's plain
    // value: for the plug's parameters, the plug's own plain value.
    std::optional<double> plain(const std::string& tag, std::int64_t id) const {
        for (const auto& r : all("param")) {
            if (r.size() >= 7 && r[1] == tag && r[2] == std::to_string(id)) {
                return std::strtod(r[5].c_str(), nullptr);
            }
        }
        return std::nullopt;
    }
};

// The host on one product's bundle.
class JuceHostOn {
protected:
    void startHome(const std::string& product) {
        const fs::path bundle = hosts::bundlePath(product);
        ASSERT_TRUE(fs::exists(host().binary(bundle, product)))
            << "no bundle at " << bundle << " (build the target " << product << "_vst3)";
        product_ = product;
        home_ = std::make_unique<hosts::HostHome>(bundle);
        if (host().windows) {
            // The plug-in's settings go to a registry key of this home's own, in Wine's prefix.
            settingsKey_ = "SOFTWARE\\QorvaneHostChecks\\" + home_->root().filename().string();
            home_->setEnv("QORVANE_SETTINGS_KEY", settingsKey_);
        }
    }

    static const HostProgram& host() { return HostProgram::get(); }

    // A file or folder as the host names it.
    static std::string hostPath(const fs::path& file) { return host().path(file); }

    // Writes a value into the user settings the plug-in in the host reads: the home's settings
    // files, or for the Windows host the home's registry key (written with Wine's reg tool).
    void writeUserSetting(const char* keyPath, const char* valueName, const std::string& text) {
        if (!host().windows) {
            platform::SettingsStore store((home_->configHome() / "qorvane-settings").string(),
                                          home_->systemSettings().string());
            ASSERT_TRUE(store.writeString(keyPath, valueName, text));
            return;
        }
        const std::vector<std::string> argv = {
            "wine", "reg",     "add", "HKCU\\" + settingsKey_ + "\\" + keyPath,
            "/v",   valueName, "/t",  "REG_SZ",
            "/d",   text,      "/f"};
        const hosts::ChildResult written =
            hosts::runChild(*home_, argv, hosts::currentTestName() + ".reg");
        ASSERT_TRUE(written.succeeded()) << written.describe() << "\n" << written.err;
    }

    // vst3host <command> <the bundle in ~/.vst3> <options>
    // The transcript is named after the test, plus the suffix.
    HostRun run(const std::vector<std::string>& commandAndOptions, const std::string& suffix = "") {
        std::vector<std::string> argv = host().command;
        argv.insert(argv.end(),
                    {commandAndOptions.at(0), host().loadPath(home_->installedBundle(), product_)});
        argv.insert(argv.end(), commandAndOptions.begin() + 1, commandAndOptions.end());
        HostRun run;
        run.result = hosts::runChild(*home_, argv, hosts::currentTestName() + suffix);
        for (const auto& line : hosts::splitLines(run.result.out)) {
            run.records.push_back(hosts::splitTabs(line));
        }
        return run;
    }

    // Asserts on the way out that the host ran to its end and exited 0.
    static void expectClean(const HostRun& run) {
        EXPECT_TRUE(run.result.succeeded())
            << run.result.describe() << "; see " << run.result.transcript << "\n"
            << run.result.err.substr(0, 4000);
        EXPECT_EQ(run.all("done").size(), 1u) << "the host did not reach its end";
    }

    std::unique_ptr<hosts::HostHome> home_;
    std::string product_;
    std::string settingsKey_;
};

// The rack's bundle.
class JuceHost : public ::testing::Test, public JuceHostOn {
protected:
    void SetUp() override { startHome("Tobrace"); }
};

// Each product's bundle.
class JuceHostProduct : public ::testing::TestWithParam<hosts::HostProduct>, public JuceHostOn {
protected:
    void SetUp() override { startHome(GetParam().name); }
};

std::string writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

TEST_P(JuceHostProduct, ListsTheClassEveryParameterAndTheUnitsAsThePlugDescribesThem) {
    const hosts::HostProduct& product = GetParam();
    const HostRun info = run({"info"});
    ASSERT_TRUE(info.result.succeeded()) << info.result.describe() << "\n" << info.result.err;
    const std::int32_t kDeviceParams = product.deviceParams;
    const auto exposed = static_cast<std::size_t>(product.exposedParams);

    const auto classes = info.all("class");
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0], (Record{"class", product.name, "Qorvane", "Instrument", "1.02",
                                  "instrument", "2", "2"}));
    EXPECT_EQ(info.all("bus"),
              (std::vector<Record>{{"bus", "in", "0", "Stereo In", "2", "default-on"},
                                   {"bus", "out", "0", "Stereo Out", "2", "default-on"}}));
    EXPECT_EQ(info.all("accepts-midi"), (std::vector<Record>{{"accepts-midi", "yes"}}));
    EXPECT_EQ(info.all("produces-midi"), (std::vector<Record>{{"produces-midi", "yes"}}));
    EXPECT_EQ(info.all("parameters"),
              (std::vector<Record>{{"parameters", std::to_string(exposed)}}));

    // index, id, name, units, steps, default, automatable
    std::map<std::int64_t, Record> byId;
    std::size_t rows = 0;
    for (const auto& r : info.records) {
        if (r.size() != 7 || r[0] == "index") continue;
        ASSERT_EQ(std::to_string(rows), r[0]) << "rows out of order";
        ++rows;
        EXPECT_EQ(r[3], "") << "units of " << r[2];
        byId[std::stoll(r[1])] = r;
    }
    ASSERT_EQ(rows, exposed);
    ASSERT_EQ(byId.size(), exposed) << "ids repeat";

    // Every device parameter as the plug itself names and counts it; the host's module entry
    // has run, so counts above 1 lose one. (What the defaults do is checked by a reset below.)
    const std::unique_ptr<PlugBase> model = product.makeModel();
    PlugBase& plug = *model;
    ASSERT_EQ(plug.getNumParams(), kDeviceParams);
    for (std::int32_t id = 0; id < kDeviceParams; ++id) {
        const Record& r = byId[id];
        ASSERT_EQ(r.size(), 7u) << id;
        SCOPED_TRACE("parameter " + std::to_string(id) + " " + r[2]);
        EXPECT_EQ(r[0], std::to_string(id));
        EXPECT_EQ(r[2], parameterName(plug, id));
        const std::int32_t steps = plug.getParameterNumSteps(id);
        EXPECT_EQ(std::stoi(r[4]), steps > 1 ? steps - 1 : steps);
        const double defaultValue = std::stod(r[5]);
        EXPECT_TRUE(defaultValue >= 0.0 && defaultValue <= 1.0) << defaultValue;
        EXPECT_EQ(r[6], "1");
    }

    // The program parameter and the MIDI pseudo-parameters: id, name, steps, default, automatable.
    const struct {
        std::uint32_t id;
        const char* name;
        const char* steps;
        double defaultValue;
        const char* automatable;
    } pseudo[] = {
        {kProgId, "Program", "1", 0.0, "1"},
        {kPitchBendId + 0, "Pitch Bend Chan 1", "0", 0.5, "0"},
        {kPitchBendId + 15, "Pitch Bend Chan 16", "0", 0.5, "0"},
        {kAftertouchId + 0, "Aftertouch Chan 1", "0", 0.0, "0"},
        {kAftertouchId + 15, "Aftertouch Chan 16", "0", 0.0, "0"},
        {kControllerId + 7 + 128 * 2, "CC7 Chan 3", "0", 0.0, "0"},
        {kControllerId + 127 + 128 * 15, "CC127 Chan 16", "0", 0.0, "0"},
    };
    ASSERT_EQ(plug.getNumPrograms(), 1);
    for (const auto& p : pseudo) {
        const Record& r = byId[p.id];
        ASSERT_EQ(r.size(), 7u) << p.name;
        EXPECT_EQ(r[2], p.name);
        EXPECT_EQ(r[4], p.steps) << p.name;
        EXPECT_NEAR(std::stod(r[5]), p.defaultValue, 1e-6) << p.name;
        EXPECT_EQ(r[6], p.automatable) << p.name;
    }
    EXPECT_EQ(byId[kProgId][0], std::to_string(kDeviceParams)) << "Program follows the plug's own";

    // The units: the root (holding the program change and every parameter outside a group), the
    // plug's groups in order, each holding the parameters the plug puts in it, and "MIDI" with
    // the 2080 pseudo-parameters.
    const std::int32_t groups = plug.getNumUnitNames();
    ASSERT_GT(groups, 0);
    std::vector<std::size_t> perGroup(static_cast<std::size_t>(groups) + 1, 0);
    for (std::int32_t id = 0; id < kDeviceParams; ++id) {
        const std::int32_t group = plug.getParameterGroup(id);
        ASSERT_TRUE(group >= 0 && group <= groups) << id;
        ++perGroup[static_cast<std::size_t>(group)];
    }
    std::vector<Record> expectedUnits = {
        {"unit", "0", "0", "-1", "Unit", std::to_string(perGroup[0] + 1)}};
    for (std::int32_t u = 1; u <= groups; ++u) {
        expectedUnits.push_back({"unit", std::to_string(u), std::to_string(u), "0",
                                 plug.getUnitName(u - 1),
                                 std::to_string(perGroup[static_cast<std::size_t>(u)])});
    }
    expectedUnits.push_back(
        {"unit", std::to_string(groups + 1), std::to_string(groups + 1), "0", "MIDI", "2080"});
    EXPECT_EQ(info.all("unit"), expectedUnits);
}

TEST_F(JuceHost, TheToolRefusesBadInputWithAReason) {
    // The checks trust what the tool reads: a MIDI file it cannot take whole is refused, not
    // sent in part.
    const fs::path dir = home_->root();
    const struct {
        const char* what;
        std::vector<std::uint8_t> midi;  // empty: no MIDI file
        std::vector<std::string> args;
        int exitCode;
        const char* reason;
    } cases[] = {
        {"unknown command", {}, {"frobnicate"}, 2, "unknown command"},
        {"unknown option", {}, {"process", "--fast"}, 2, "unknown option"},
        {"value out of range", {}, {"process", "--set", "28=1.5"}, 2, "from 0 to 1"},
        {"data byte without status", {0x40, 0x90, 60, 100}, {"process"}, 1, "without status"},
        {"SysEx without its end", {0xF0, 0x43, 0x10}, {"process"}, 1, "does not end with F7"},
        {"SysEx cut by a status", {0xF0, 0x43, 0x90, 60, 1}, {"process"}, 1, "does not end"},
        {"short message at the end", {0xB0, 7}, {"process"}, 1, "cut short"},
        {"unknown parameter", {}, {"process", "--print", "99999"}, 1, "no parameter with id"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        if (!c.midi.empty()) {
            const fs::path file = dir / ("bad" + std::to_string(n++) + ".mid");
            args.insert(args.end(), {"--midi", hostPath(writeBytes(file, c.midi))});
        }
        const HostRun refused = run(args, "." + std::to_string(&c - cases));
        EXPECT_TRUE(refused.result.started);
        EXPECT_EQ(refused.result.exitCode, c.exitCode) << refused.result.err;
        EXPECT_NE(refused.result.err.find(c.reason), std::string::npos) << refused.result.err;
        EXPECT_TRUE(refused.all("done").empty());
    }
}

TEST_P(JuceHostProduct, OutputIsSilentAtBothSampleSizesWithMidiIn) {
    // Notes, a controller and pitch bend at the MIDI input: the plug makes no sound of its own.
    const std::vector<std::uint8_t> midi = {0x90, 60, 100, 0xB0, 7,  90, 0xE0, 0,  0x50,
                                            0x90, 64, 80,  0x80, 60, 0,  0x80, 64, 0};
    const std::string file = hostPath(writeBytes(home_->root() / "notes.mid", midi));
    const HostRun process =
        run({"process", "--precision", "both", "--blocks", "16", "--midi", file});
    expectClean(process);
    EXPECT_EQ(process.all("peak"), (std::vector<Record>{{"peak", "32", "0"}, {"peak", "64", "0"}}));
}

TEST_F(JuceHost, AResetToDefaultGivesThePlugsDefault) {
    // Each parameter is moved to the top, then reset the way a host resets: to the default the
    // parameter list reports. The plug must land on its own default plain value.
    const std::int32_t ids[] = {
        tobrace::kSysPBDownRange,
        tobrace::kSysPBUpRange,
        tobrace::kSysTempo,
        partParam(tobrace::kPart1Bank, 0),
        partParam(tobrace::kPart1Vol, 0),
        partParam(tobrace::kPart1Pan, 4),
        partParam(tobrace::kPart1SemiShift, 9),
        partParam(tobrace::kPart1FineTune, 15),
    };
    // The plug applies a host's edits in the process call that carries them: no waiting.
    std::vector<std::string> args = {"process", "--precision", "32"};
    for (const std::int32_t id : ids) {
        args.insert(args.end(), {"--set", std::to_string(id) + "=1", "--set",
                                 std::to_string(id) + "=default", "--print", std::to_string(id)});
    }
    const HostRun process = run(args);
    expectClean(process);
    tobrace::DummyPlug defaults;
    for (const std::int32_t id : ids) {
        const auto plain = process.plain("32", id);
        ASSERT_TRUE(plain.has_value()) << id;
        EXPECT_EQ(*plain, defaults.getParameterPlain(id)) << "parameter " << id;
    }
}

TEST_F(JuceHost, APerformanceDumpAtMidiInChangesTheParametersItCarries) {
    // A performance whose parts differ from the defaults, written by our own dump writer.
    tobrace::DummyPlug defaults;
    tobrace::DummyPlug source;
    const std::int32_t changed[] = {
        partParam(tobrace::kPart1Vol, 0),
        partParam(tobrace::kPart1Pan, 2),
        partParam(tobrace::kPart1SemiShift, 5),
        partParam(tobrace::kPart1LFORate, 15),
    };
    const float plain[] = {17, 5, 3, 90};
    for (std::size_t i = 0; i < std::size(changed); ++i) {
        source.setParameterPlain(changed[i], plain[i], true);
        ASSERT_NE(source.getParameterPlain(changed[i]), defaults.getParameterPlain(changed[i]))
            << "the fixture must move parameter " << changed[i];
    }
    SysexBytes dump;
    source.buildPerformanceDump(dump);
    const std::string file = writeBytes(home_->root() / "performance.syx", dump);
    hosts::keepFile(file, hosts::currentTestName() + ".syx");

    // The dump is parsed away from the process call; the host waits until the values arrive.
    std::vector<std::string> args = {"process", "--precision", "32", "--midi", hostPath(file)};
    for (const std::int32_t id : changed) {
        args.insert(args.end(),
                    {"--print", std::to_string(id), "--until",
                     std::to_string(id) + "=" + std::to_string(source.getParameterPlain(id))});
    }
    const HostRun process = run(args);
    expectClean(process);
    for (const std::int32_t id : changed) {
        const auto value = process.plain("32", id);
        ASSERT_TRUE(value.has_value()) << id;
        EXPECT_EQ(*value, source.getParameterPlain(id)) << "parameter " << id;
    }
}

TEST_F(JuceHost, AHostEditWithSysexOutAtTheHostSendsTheDeviceParameterMessage) {
    // "Sysex Out" starts at "HOST" in a fresh home: the model's message for the edited
    // parameter comes back as the plug's MIDI output, exactly as the model builds it.
    const std::int32_t id = partParam(tobrace::kPart1Vol, 1);
    // The message leaves from the model's sender; the host waits for the first output event and
    // then runs on for a while, so a second message would show too.
    const HostRun process =
        run({"process", "--precision", "32", "--set", std::to_string(id) + "=0.25",
             "--until-midi-out", "1", "--blocks", "32", "--print", std::to_string(id)});
    expectClean(process);
    const auto plain = process.plain("32", id);
    ASSERT_TRUE(plain.has_value());
    tobrace::DummyPlug model;
    ASSERT_NE(*plain, model.getParameterPlain(id)) << "the edit did not arrive";
    model.setParameterPlain(id, static_cast<float>(*plain), true);
    SysexBytes expected;
    ASSERT_TRUE(model.buildMessage(expected, kSysexParameter, kObjectPerformance, 127, 127, id));

    std::vector<std::string> sysex;
    for (const auto& r : process.all("midi-out")) {
        ASSERT_EQ(r.size(), 6u);
        EXPECT_EQ(r[4], "sysex") << "MIDI other than SysEx: " << r[5];
        sysex.push_back(r[5]);
    }
    EXPECT_EQ(sysex,
              (std::vector<std::string>{hosts::toHex(expected.data(), expected.size(), true)}));
}

TEST_F(JuceHost, AControllerLearntInTheMidiMapMovesItsParameter) {
    // The user's map in the host's home: controller 20 drives part 1's volume.
    const std::int32_t id = partParam(tobrace::kPart1Vol, 0);
    MIDIMap::Table table;
    table.fill(-1);
    table[20] = id;
    ASSERT_NO_FATAL_FAILURE(writeUserSetting(QorGlobalPreferences::kTobraceKeyPath,
                                             MIDIMap::kValueName, MIDIMap::formatTable(table)));

    tobrace::DummyPlug model;
    const float before = model.getParameterPlain(id);
    model.setParameter(id, MIDIMap::controllerValue(30));
    const float expected = model.getParameterPlain(id);
    ASSERT_NE(expected, before);

    const std::vector<std::uint8_t> controller = {0xB0, 20, 30};
    const std::string file = hostPath(writeBytes(home_->root() / "controller.mid", controller));
    const HostRun process =
        run({"process", "--precision", "32", "--midi", file, "--print", std::to_string(id),
             "--until", std::to_string(id) + "=" + std::to_string(expected)});
    expectClean(process);
    const auto moved = process.plain("32", id);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(*moved, expected);
}

TEST_P(JuceHostProduct, StateLoadedIntoAFreshInstanceSavesAsTheSameDocument) {
    // Three edits on the host's step grid (as a host that follows the step counts makes them):
    // the plain value the plug shows for each, as a host value.
    const std::vector<hosts::PlainEdit>& edits = GetParam().stateEdits;
    const std::unique_ptr<PlugBase> made = GetParam().makeModel();
    PlugBase& model = *made;
    const fs::path out = home_->root() / "state";
    std::vector<std::string> args = {"state", "--out", hostPath(out)};
    for (const auto& e : edits) {
        const float host =
            model.convertIntegerRange(e.id, model.plainToNormalized(e.id, float(e.plain)), true);
        std::ostringstream value;
        value.precision(9);
        value << host;
        args.insert(args.end(), {"--set", std::to_string(e.id) + "=" + value.str(), "--print",
                                 std::to_string(e.id)});
    }
    const HostRun state = run(args);
    expectClean(state);

    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const char* name : {"component-1.bin", "component-2.bin", "host-1.bin", "host-2.bin"}) {
        hosts::keepFile(out / name, hosts::currentTestName() + "." + name);
        std::ifstream in(out / name, std::ios::binary);
        files[name] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(files[name].empty()) << name;
    }
    std::string error;
    const JsonPtr saved = hosts::decodeStateChunk(files["component-1.bin"], &error);
    ASSERT_TRUE(saved) << "first state: " << error;
    const JsonPtr again = hosts::decodeStateChunk(files["component-2.bin"], &error);
    ASSERT_TRUE(again) << "state of the fresh instance: " << error;
    EXPECT_TRUE(cJSON_Compare(saved.get(), again.get(), true))
        << "first:\n"
        << printJson(saved.get(), true).substr(0, 2000) << "\nagain:\n"
        << printJson(again.get(), true).substr(0, 2000);

    // The edits are in what was saved: the fresh instance holds them.
    const std::unique_ptr<PlugBase> defaults = GetParam().makeModel();
    for (const auto& e : edits) {
        const auto first = state.plain("first", e.id);
        const auto fresh = state.plain("fresh", e.id);
        ASSERT_TRUE(first && fresh) << e.id;
        ASSERT_NE(e.plain, defaults->getParameterPlain(e.id)) << "the fixture must move " << e.id;
        EXPECT_EQ(*first, e.plain) << e.id;
        EXPECT_EQ(*fresh, e.plain) << e.id;
    }
}

TEST_P(JuceHostProduct, EditorOpensTwiceAtItsWindowSizeAndCloses) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (DISPLAY is not set)";
    const HostRun editor = run({"editor", "--seconds", "1", "--times", "2"});
    expectClean(editor);
    // The design size with the on-screen keyboard's strip below it (shown by default).
    EXPECT_EQ(editor.all("editor"),
              (std::vector<Record>{{"editor", "1", "1184", "940", "on-screen"},
                                   {"editor", "2", "1184", "940", "on-screen"}}));
    EXPECT_EQ(editor.all("editor-closed").size(), 2u);
}

TEST_P(JuceHostProduct, EditorHiddenByTheHostStaysUpUntilItCloses) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (DISPLAY is not set)";
    // A host hides the plug-in's window (setVisible(false)) and closes the editor later.
    const HostRun editor = run({"editor", "--seconds", "1", "--hidden-seconds", "1"});
    expectClean(editor);
    std::vector<std::string> steps;
    for (const auto& r : editor.records)
        if (!r.empty() && r[0].rfind("editor", 0) == 0) steps.push_back(r[0]);
    EXPECT_EQ(steps, (std::vector<std::string>{"editor-shown", "editor", "editor-hidden",
                                               "editor-closed"}));
    const auto shown = editor.all("editor-shown");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 5u);
    EXPECT_NE(shown[0][2], "0") << "the editor has no window of its own";
    // The whole window is on the screen, its title bar too.
    EXPECT_GE(std::stoi(shown[0][3]), 0) << "the window's left edge is off the screen";
    EXPECT_GE(std::stoi(shown[0][4]), 0) << "the window's title bar is off the screen";
}

INSTANTIATE_TEST_SUITE_P(Products, JuceHostProduct, ::testing::ValuesIn(hosts::hostProducts()),
                         hosts::productName);

}  // namespace
