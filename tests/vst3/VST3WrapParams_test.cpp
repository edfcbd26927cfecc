// The parameter list the host sees: ids and counts, parameter records, value maps and texts,
// the MIDI pseudo-parameters, the MIDI controller assignment, units and the program list.

#include <clocale>
#include <cmath>

#include "WrapTestSupport.h"
#include "vst3/ModuleState.h"

namespace {

using namespace wraptest;

// Each test builds a wrapper around a recording plug-in, asks it what a host would ask and
// compares the answers with fixed expectations. The plug-in's traits set the number of programs,
// the units and the answers to the MIDI queries, and the expected ids and counts follow from them.
// Values set through the wrapper are checked by reading them back and by taking what the plug-in
// recorded; taking empties the record, so the next step sees just its own messages. Plug-in
// parameter records, controller assignment and the channel name are queried without a call to
// initialize.
constexpr ParamID kProg = VST3Wrap::kProgramId;
constexpr ParamID kPitc = VST3Wrap::kPitchBendId;
constexpr ParamID kAftt = VST3Wrap::kAftertouchId;
constexpr ParamID kCtrl = VST3Wrap::kControllerId;

// Sets the module-initialised flag for one scope.
class ModuleFlag {
public:
    // The old flag is read in the initialiser list, before the body overwrites it, and the
    // destructor restores it even when a failed ASSERT leaves the test early.
    explicit ModuleFlag(bool state) : before(moduleInitialised()) { setModuleInitialised(state); }
    ~ModuleFlag() { setModuleInitialised(before); }

private:
    bool before;
};

// Switches LC_ALL for one scope; skips the test when the locale is not installed.
class ScopedLocale {
public:
    // Passing nullptr only asks for the current locale name, which is copied because a later
    // setlocale call may overwrite the C library's buffer. If the requested locale is missing,
    // nothing changes and ok is false; the test itself must look at ok and skip.
    explicit ScopedLocale(const char* name) : before(std::setlocale(LC_ALL, nullptr)) {
        ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, before.c_str()); }
    bool ok;

private:
    std::string before;
};

std::string text(VST3Wrap* wrap, ParamID id, double value) {
    String128 out{};
    EXPECT_EQ(wrap->getParamStringByValue(id, value, out), kResultOk);
    return narrow(out);
}

double valueOf(VST3Wrap* wrap, ParamID id, const std::u16string& input) {
    std::u16string copy = input;
    // The start value lies outside the normalized range of 0 to 1, so a call that writes nothing
    // cannot pass for one that found a value.
    double value = -1.0;
    EXPECT_EQ(wrap->getParamValueByString(id, copy.data(), value), kResultOk);
    return value;
}

ParameterInfo infoAt(VST3Wrap* wrap, int32 index) {
    ParameterInfo info{};
    EXPECT_EQ(wrap->getParameterInfo(index, info), kResultOk) << index;
    return info;
}

std::vector<std::string> sentMidi(RecordingPlug* plug) {
    std::vector<std::string> out;
    for (const auto& m : plug->takeMidi()) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%02X %02X %02X", m.bytes[0], m.bytes[1], m.bytes[2]);
        out.emplace_back(hex);
    }
    return out;
}

TEST(VST3WrapParams, CountFollowsTheMidiQueries) {
    struct Case {
        const char* what;
        bool midiIn;
        VstIntPtr vendor, perChannel;
        int32 count;
    };
    // The fixed 1 is the program parameter. Sixteen channels add 16 pitch bends, 16 aftertouches
    // and 16 x 128 = 2048 controllers; a plug-in with one channel adds 1 + 1 + 128. A vendor
    // answer of 1 adds nothing when there is no MIDI input.
    const Case cases[] = {
        {"per channel", true, 1, 1, kNumRecParams + 1 + 16 + 16 + 2048},
        {"one channel", true, 1, 0, kNumRecParams + 1 + 1 + 1 + 128},
        {"no pseudo-parameters", true, 0, 0, kNumRecParams + 1},
        {"no MIDI input", false, 1, 1, kNumRecParams + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugTraits traits;
        traits.midiIn = c.midiIn;
        traits.vendorAnswer = c.vendor;
        traits.perChannel = c.perChannel;
        WrapHandle wrap(traits);
        ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
        EXPECT_EQ(wrap->getParameterCount(), c.count);
        ParameterInfo info{};
        EXPECT_EQ(wrap->getParameterInfo(c.count, info), kResultFalse);
        EXPECT_EQ(wrap->getParameterInfo(-1, info), kResultFalse);
        // The last entry has the last id of its kind.
        info = infoAt(wrap.wrap, c.count - 1);
        const ParamID last =
            c.count == kNumRecParams + 1 ? kProg : kCtrl + (c.perChannel ? 2047u : 127u);
        EXPECT_EQ(info.id, last);
    }
}

TEST(VST3WrapParams, RecordsOfTheProgramAndPseudoParameters) {
    struct Case {
        int32 index;
        ParamID id;
        const char* title;
        int32 steps;
        double defaultValue;
        int32 unit;
        int32 flags;
    };
    PlugTraits traits;
    traits.programs = 4;
    // The plug-in's units take the ids from 1 upwards after the root unit 0, and the MIDI unit
    // follows them: two units put it at 3.
    const int32 midiUnit = static_cast<int32>(traits.units.size()) + 1;
    const int32 n = kNumRecParams;
    // After the plug-in's own parameters come the program at n, pitch bends from n + 1,
    // aftertouches from n + 17 and controllers from n + 33. Ids count channels from 0 and titles
    // from 1, so CC7 Chan 3 has the offset 7 + 128 x 2 = 263. Four programs give a step count of
    // 4, not 3, so the top value 1.0 stands one past the last program.
    const Case cases[] = {
        {n, kProg, "Program", 4, 0.0, 0, 0x8001},
        {n + 1, kPitc, "Pitch Bend Chan 1", 0, 0.5, midiUnit, 0},
        {n + 16, kPitc + 15, "Pitch Bend Chan 16", 0, 0.5, midiUnit, 0},
        {n + 17, kAftt, "Aftertouch Chan 1", 0, 0.0, midiUnit, 0},
        {n + 32, kAftt + 15, "Aftertouch Chan 16", 0, 0.0, midiUnit, 0},
        {n + 33, kCtrl, "CC0 Chan 1", 0, 0.0, midiUnit, 0},
        {n + 33 + 7 + 128 * 2, kCtrl + 7 + 256, "CC7 Chan 3", 0, 0.0, midiUnit, 0},
        {n + 33 + 2047, kCtrl + 2047, "CC127 Chan 16", 0, 0.0, midiUnit, 0},
    };
    WrapHandle wrap(traits);
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ParameterInfo info = infoAt(wrap.wrap, c.index);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(narrow(info.title), c.title);
        EXPECT_EQ(narrow(info.shortTitle), c.title);
        EXPECT_EQ(narrow(info.units), "");
        EXPECT_EQ(info.stepCount, c.steps);
        EXPECT_EQ(info.defaultNormalizedValue, c.defaultValue);
        EXPECT_EQ(info.unitId, c.unit);
        EXPECT_EQ(info.flags, c.flags);
    }

    // With one channel the titles lose their channel part, and pitch bend and aftertouch shrink to
    // one entry each, so the controllers start at n + 3.
    PlugTraits single;
    single.perChannel = 0;
    WrapHandle one(single);
    ASSERT_EQ(one->initialize(&one.host), kResultOk);
    EXPECT_EQ(narrow(infoAt(one.wrap, n + 1).title), "Pitch Bend");
    EXPECT_EQ(narrow(infoAt(one.wrap, n + 2).title), "Aftertouch");
    EXPECT_EQ(narrow(infoAt(one.wrap, n + 3 + 64).title), "CC64");
}

TEST(VST3WrapParams, PlugInParameterRecordsStepsAndBypassFlag) {
    struct Case {
        VstInt32 index;
        const char* title;
        int32 stepsPlain, stepsModule;
        int32 unit;
        int32 flags;
    };
    // Transpose runs from -50 to 49, which is 100 values and 99 steps; its count is 100 while the
    // module flag is off and 99 while it is on. The other four rows do not depend on the flag. Of
    // the two bypass parameters just the first carries kIsBypass.
    const Case cases[] = {
        {kLevel, "Level", 0, 0, 1, ParameterInfo::kCanAutomate},
        {kTranspose, "Transpose", 100, 99, 2, ParameterInfo::kCanAutomate},
        {kSwitch, "Switch", 1, 1, 1, ParameterInfo::kCanAutomate},
        {kBypass, "Bypass", 1, 1, 0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
        {kBypass2, "Bypass 2", 1, 1, 0, ParameterInfo::kCanAutomate},
    };
    // One wrapper serves both passes and is built before the flag is set, so the step count has to
    // be worked out at each query and not kept from construction.
    WrapHandle wrap;
    for (const bool module : {false, true}) {
        ModuleFlag flag(module);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.title) + (module ? " (module initialised)" : ""));
            const ParameterInfo info = infoAt(wrap.wrap, c.index);
            EXPECT_EQ(info.id, static_cast<ParamID>(c.index));
            EXPECT_EQ(narrow(info.title), c.title);
            EXPECT_EQ(info.stepCount, module ? c.stepsModule : c.stepsPlain);
            EXPECT_EQ(info.unitId, c.unit);
            EXPECT_EQ(info.flags, c.flags);
        }
    }
    // A plug-in without units puts every parameter in the root unit.
    PlugTraits noUnits;
    noUnits.units.clear();
    WrapHandle flat(noUnits);
    EXPECT_EQ(infoAt(flat.wrap, kTranspose).unitId, 0);
}

TEST(VST3WrapParams, ValueMapsBothWays) {
    PlugTraits traits;
    traits.programs = 4;
    WrapHandle wrap(traits);
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    struct Case {
        ParamID id;
        double normalized, plain;
    };
    // Pitch bend has to map 0.5 to 8192 and 1.0 to 16383, in both directions; one straight line up
    // to 16383 would put the middle at 8191.5. The 7-bit values behave alike with 64 and 127. The
    // program parameter multiplies by the program count: 0.75 x 4 = 3. Transpose 0 lies 50 steps
    // above -50, hence 50 / 99.
    const Case cases[] = {
        {kPitc, 0.0, 0},        {kPitc + 3, 0.5, 8192},
        {kPitc, 1.0, 16383},    {kPitc, 0.25, 4096},
        {kAftt, 0.5, 64},       {kAftt + 9, 1.0, 127},
        {kCtrl + 300, 0.5, 64}, {kCtrl, 1.0, 127},
        {kCtrl, 0.0, 0},        {kProg, 0.0, 0},
        {kProg, 0.5, 2},        {kProg, 0.75, 3},
        {kLevel, 0.5, 0.5},     {kTranspose, 0.0, -50},
        {kTranspose, 1.0, 49},  {kTranspose, 50.0 / 99.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.normalized));
        EXPECT_NEAR(wrap->normalizedParamToPlain(c.id, c.normalized), c.plain, 1e-5);
        EXPECT_NEAR(wrap->plainParamToNormalized(c.id, c.plain), c.normalized, 1e-6);
    }
}

TEST(VST3WrapParams, NumberTextsIgnoreTheLocale) {
    // German number format has a decimal comma, so a conversion that follows the C locale would
    // fail the dots expected below.
    ScopedLocale german("de_DE.UTF-8");
    if (!german.ok) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    PlugTraits traits;
    traits.programs = 4;
    WrapHandle wrap(traits);
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);

    // Pitch bend is shown relative to its centre: 0.5 reads as 0, and 0.75 as 2 x 0.75 - 1 = 0.5.
    EXPECT_EQ(text(wrap.wrap, kPitc, 0.5), "0.000000");
    EXPECT_EQ(text(wrap.wrap, kPitc, 0.75), "0.500000");
    EXPECT_EQ(text(wrap.wrap, kProg, 0.0), "1");
    EXPECT_EQ(text(wrap.wrap, kProg, 0.5), "3");
    EXPECT_EQ(text(wrap.wrap, kCtrl + 1, 1.0), "127");
    EXPECT_EQ(text(wrap.wrap, kAftt, 0.5), "64");
    EXPECT_EQ(text(wrap.wrap, kLevel, 0.5), "0.50 ");
    EXPECT_EQ(text(wrap.wrap, kTranspose, 1.0), "49 ");
    EXPECT_EQ(text(wrap.wrap, kSwitch, 1.0), "On");

    // The letter k multiplies by 1000 and may take the place of the decimal point, so 2k5 is 2500.
    // Pitch bend numbers are positions on the 14-bit scale.
    EXPECT_NEAR(valueOf(wrap.wrap, kPitc, u"1.5k"), 0.5 * 1500.0 / 8192.0, 1e-9);
    EXPECT_NEAR(valueOf(wrap.wrap, kPitc, u"2k5"), 2500.0 / 16384.0, 1e-9);
    EXPECT_NEAR(valueOf(wrap.wrap, kPitc, u"8192"), 0.5, 1e-9);
    EXPECT_NEAR(valueOf(wrap.wrap, kLevel, u"0.25"), 0.25, 1e-6);
    EXPECT_NEAR(valueOf(wrap.wrap, kLevel, u" 0.75 units"), 0.75, 1e-6);
    EXPECT_NEAR(valueOf(wrap.wrap, kCtrl, u"127"), 1.0, 1e-9);
    EXPECT_NEAR(valueOf(wrap.wrap, kProg, u"2"), 0.5, 1e-9);
    // A text that is no number stands for no value: the host keeps the one it has.
    for (const char16_t* none : {u"nothing", u"", u"k", u"inf", u"nan", u"1e999"}) {
        std::u16string copy = none;
        double value = -1.0;
        // A bare k has no digits, and 1e999 is too large for a double; these, like inf and nan,
        // must be refused and must leave the output untouched, which the -1.0 shows.
        EXPECT_EQ(wrap->getParamValueByString(kLevel, copy.data(), value), kResultFalse);
        EXPECT_EQ(value, -1.0);
    }
}

TEST(VST3WrapParams, PseudoParametersSendTheirMessageOnceOnTheCallingThread) {
    WrapHandle wrap;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    EXPECT_EQ(wrap->getParamNormalized(kPitc + 2), 0.5);  // never moved
    EXPECT_EQ(wrap->getParamNormalized(kCtrl + 9), 0.0);
    EXPECT_EQ(wrap->getParamNormalized(kAftt), 0.0);

    struct Step {
        ParamID id;
        double value;
        std::vector<std::string> sent;
    };
    // The first step sends a message although 0.5 is already what the wrapper reports, so a slot
    // not yet set counts as different from its default. Pitch bend sends its low seven bits first:
    // 8192 gives 00 40 and 16383 gives 7F 7F. The low half of the status byte is the channel, so
    // the id offset 7 + 128 x 2 sends B2.
    const Step steps[] = {
        {kPitc + 2, 0.5, {"E2 00 40"}},  {kPitc + 2, 0.5, {}},  // the same value again: nothing
        {kPitc + 2, 1.0, {"E2 7F 7F"}},  {kCtrl + 7 + 128 * 2, 1.0, {"B2 07 7F"}},
        {kCtrl + 7 + 128 * 2, 1.0, {}},  {kAftt + 15, 0.5, {"DF 40 00"}},
        {kAftt + 15, 0.0, {"DF 00 00"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " " + std::to_string(s.value));
        EXPECT_EQ(wrap->setParamNormalized(s.id, s.value), kResultOk);
        EXPECT_EQ(sentMidi(wrap.plug), s.sent);
    }
    EXPECT_EQ(wrap->getParamNormalized(kPitc + 2), 1.0);
    EXPECT_EQ(wrap->getParamNormalized(kCtrl + 7 + 256), 1.0);

    // From the process call's parameter changes: only the last point, on the audio thread.
    AudioBlock block;
    ParameterChanges changes;
    changes.queues.emplace_back(kCtrl + 1,
                                std::vector<std::pair<int32, double>>{{0, 0.1}, {8, 0.5}});
    changes.queues.emplace_back(kLevel, std::vector<std::pair<int32, double>>{{0, 0.1}, {4, 0.4}});
    changes.queues.emplace_back(kTranspose, std::vector<std::pair<int32, double>>{{0, 0.5}},
                                true);  // unreadable: skipped
    changes.queues.emplace_back(kSwitch, std::vector<std::pair<int32, double>>{});
    block.data.inputParameterChanges = &changes;
    std::thread::id audio;
    std::thread([&] {
        audio = std::this_thread::get_id();
        wrap->process(block.data);
    }).join();
    const auto midi = wrap.plug->takeMidi();
    ASSERT_EQ(midi.size(), 1u);
    EXPECT_EQ(midi[0].bytes[0], 0xB0);
    EXPECT_EQ(midi[0].bytes[2], 64);
    EXPECT_EQ(midi[0].thread, audio);
    const auto calls = wrap.plug->takeParameterCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, kLevel);
    EXPECT_FLOAT_EQ(calls[0].second, 0.4f);
    // The host reads back what the plug-in keeps of its value (a float).
    EXPECT_EQ(wrap->getParamNormalized(kLevel), static_cast<double>(0.4f));

    // Host values of plug-in parameters reach the plug-in only through the process call; the
    // host reads back what the plug-in will keep of them.
    EXPECT_EQ(wrap->setParamNormalized(kLevel, 0.9), kResultOk);
    EXPECT_TRUE(wrap.plug->takeParameterCalls().empty());
    EXPECT_EQ(wrap->getParamNormalized(kLevel), static_cast<double>(0.9f));
    // Transpose keeps whole steps: 7.4 is cut to 7, which reads back as the float 7 / 99. The
    // switch below is cut too and not rounded, so 0.7 falls to 0.
    EXPECT_EQ(wrap->setParamNormalized(kTranspose, 7.4 / 99), kResultOk);
    EXPECT_TRUE(wrap.plug->takeParameterCalls().empty());
    EXPECT_EQ(wrap->getParamNormalized(kTranspose), static_cast<double>(7.0f / 99.0f));
    EXPECT_EQ(wrap->setParamNormalized(kSwitch, 0.7), kResultOk);
    EXPECT_EQ(wrap->getParamNormalized(kSwitch), 0.0);
}

// With one channel the messages go out on channel 0, as the status bytes B0 and E0 show. An id
// offset of 3, valid for a plug-in with sixteen channels, must send nothing.
TEST(VST3WrapParams, OneChannelPluginsShareOneSlotPerKind) {
    PlugTraits traits;
    traits.perChannel = 0;
    WrapHandle wrap(traits);
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    wrap->setParamNormalized(kCtrl + 7, 1.0);
    wrap->setParamNormalized(kPitc, 0.5);
    EXPECT_EQ(sentMidi(wrap.plug), (std::vector<std::string>{"B0 07 7F", "E0 00 40"}));
    // Ids of other channels are not this plug-in's.
    wrap->setParamNormalized(kPitc + 3, 0.5);
    EXPECT_TRUE(sentMidi(wrap.plug).empty());
}

TEST(VST3WrapParams, MidiControllerAssignment) {
    struct Case {
        VstIntPtr perChannel;
        int16 channel;
        CtrlNumber controller;
        tresult answer;
        ParamID id;
    };
    // Pitch bend and aftertouch ids add the channel to the start of their block; controller ids
    // add the controller and 128 x channel, so channel 2, controller 7 gives 263. With one channel
    // the channel argument is ignored: channel 5 still gets kCtrl + 7. Program change, a negative
    // controller and channel 16 are refused.
    const Case cases[] = {
        {1, 3, kPitchBend, kResultOk, kPitc + 3},
        {1, 15, kAfterTouch, kResultOk, kAftt + 15},
        {1, 2, 7, kResultOk, kCtrl + 7 + 256},
        {1, 0, 127, kResultOk, kCtrl + 127},
        {0, 5, 7, kResultOk, kCtrl + 7},
        {0, 5, kPitchBend, kResultOk, kPitc},
        {1, 0, kCtrlProgramChange, kResultFalse, 0},
        {1, 0, -1, kResultFalse, 0},
        {1, 16, 7, kResultFalse, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.perChannel) + " " + std::to_string(c.channel) + " " +
                     std::to_string(c.controller));
        PlugTraits traits;
        traits.perChannel = c.perChannel;
        WrapHandle wrap(traits);
        ParamID id = 0;
        EXPECT_EQ(wrap->getMidiControllerAssignment(0, c.channel, c.controller, id), c.answer);
        if (c.answer == kResultOk) {
            EXPECT_EQ(id, c.id);
        }
    }
    PlugTraits none;
    none.vendorAnswer = 0;
    WrapHandle wrap(none);
    ParamID id = 0;
    EXPECT_EQ(wrap->getMidiControllerAssignment(0, 0, 7, id), kResultFalse);
}

// A step count of 1 for a single program lets the host send 1.0, which means program 1 x 1 = 1.
// The plug-in must stay at program 0, and the wrapper must read back 0.0 and not the refused
// value.
TEST(VST3WrapParams, ProgramParameterOfAOneProgramPlugIn) {
    WrapHandle wrap;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    EXPECT_EQ(infoAt(wrap.wrap, kNumRecParams).stepCount, 1);
    wrap->setParamNormalized(kProg, 1.0);  // program 1, one past the last: ignored
    EXPECT_EQ(wrap.plug->getProgram(), 0);
    EXPECT_EQ(wrap->getParamNormalized(kProg), 0.0);
}

TEST(VST3WrapUnits, UnitsProgramListAndChannelContext) {
    PlugTraits traits;
    traits.programs = 3;
    WrapHandle wrap(traits);
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    EXPECT_EQ(wrap->getUnitCount(), 4);
    struct Case {
        int32 index;
        UnitID id, parent;
        const char* name;
    };
    // Indexes 4 and -5 are outside the four units, yet the call succeeds and answers with the root
    // unit.
    const Case cases[] = {{0, 0, -1, "Unit"}, {1, 1, 0, "Main"},  {2, 2, 0, "Other"},
                          {3, 3, 0, "MIDI"},  {4, 0, -1, "Unit"}, {-5, 0, -1, "Unit"}};
    for (const Case& c : cases) {
        UnitInfo info{};
        EXPECT_EQ(wrap->getUnitInfo(c.index, info), kResultOk);
        EXPECT_EQ(info.id, c.id) << c.index;
        EXPECT_EQ(info.parentUnitId, c.parent) << c.index;
        EXPECT_EQ(narrow(info.name), c.name) << c.index;
        EXPECT_EQ(info.programListId, 0) << c.index;
    }
    PlugTraits noMidi;
    noMidi.vendorAnswer = 0;
    noMidi.units.clear();
    WrapHandle plain(noMidi);
    EXPECT_EQ(plain->getUnitCount(), 1);

    EXPECT_EQ(wrap->getProgramListCount(), 1);
    ProgramListInfo list{};
    EXPECT_EQ(wrap->getProgramListInfo(7, list), kResultOk);
    EXPECT_EQ(list.id, 0);
    EXPECT_EQ(narrow(list.name), "Presets");
    EXPECT_EQ(list.programCount, 3);
    String128 name{};
    // The name holds the two UTF-8 bytes of an accented e, which must arrive as one UTF-16 unit
    // and not as two characters.
    wrap.plug->setProgramNameIndexed("Caf\xc3\xa9", 2);
    EXPECT_EQ(wrap->getProgramName(0, 2, name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Caf\u00e9");
    EXPECT_EQ(wrap->getSelectedUnit(), 0);
    EXPECT_EQ(wrap->selectUnit(0), kResultOk);
    EXPECT_EQ(wrap->selectUnit(1), kResultFalse);
    EXPECT_EQ(wrap->setUnitProgramData(0, 0, nullptr), kResultOk);
}

// A host attribute list that knows a single key, the channel name; the other getters and the
// setters answer kResultFalse.
class AttributeList : public Counted<IAttributeList> {
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    tresult PLUGIN_API setInt(AttrID, int64) override { return kResultFalse; }
    tresult PLUGIN_API getInt(AttrID, int64&) override { return kResultFalse; }
    tresult PLUGIN_API setFloat(AttrID, double) override { return kResultFalse; }
    tresult PLUGIN_API getFloat(AttrID, double&) override { return kResultFalse; }
    tresult PLUGIN_API setString(AttrID, const TChar*) override { return kResultFalse; }
    tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 bytes) override {
        if (std::string(id) != "channel name") return kResultFalse;
        // The buffer size comes in bytes and a TChar takes two, hence the division. The + 1 takes
        // in the terminating zero, but a name longer than the buffer is cut without one, so the
        // reader has to end the string itself.
        const std::size_t units = std::min<std::size_t>(bytes / 2, channel.size() + 1);
        std::copy_n(channel.c_str(), units, string);
        return kResultOk;
    }
    tresult PLUGIN_API setBinary(AttrID, const void*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API getBinary(AttrID, const void*&, uint32&) override { return kResultFalse; }
    std::u16string channel;
};

TEST(VST3WrapUnits, ChannelContextNameReachesThePlugInAsAscii) {
    WrapHandle wrap;
    AttributeList list;
    list.channel = u"Spur \u00c4 7";
    EXPECT_EQ(wrap->setChannelContextInfos(&list), kResultOk);
    EXPECT_EQ(wrap.plug->channelContext, "Spur ? 7");
    list.channel = std::u16string(300, u'x');  // the field holds 127 characters
    wrap->setChannelContextInfos(&list);
    EXPECT_EQ(wrap.plug->channelContext, std::string(127, 'x'));
}

}  // namespace
