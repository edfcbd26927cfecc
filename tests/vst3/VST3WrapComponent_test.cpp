// The component face: initialisation and the host name, buses and their arrangements, sample
// sizes, channel names, the state stream, processing set-up and the interfaces offered.

#include <cmath>

#include "WrapTestSupport.h"
#include "kit/vst3/Gui.h"
#include "vst3/VST3WrapText.h"

namespace {

using namespace wraptest;

// The part of a bus description that the tests compare, with the name narrowed so that failures
// print readably.
struct BusRow {
    std::string name;
    BusType type;
    uint32 flags;
    int32 channels;
};

// Reads the table as a host does, asking for the count first and then for each index below it. An
// absent bus kind gives an empty list.
std::vector<BusRow> buses(VST3Wrap* wrap, MediaType type, BusDirection dir) {
    std::vector<BusRow> rows;
    for (int32 i = 0; i < wrap->getBusCount(type, dir); ++i) {
        BusInfo info{};
        EXPECT_EQ(wrap->getBusInfo(type, dir, i, info), kResultOk);
        rows.push_back({narrow(info.name), info.busType, info.flags, info.channelCount});
    }
    return rows;
}

// This and the output operator stand in the same namespace as BusRow, so that argument-dependent
// lookup finds them from inside std::vector's comparison and the test library's printing.
bool operator==(const BusRow& a, const BusRow& b) {
    return a.name == b.name && a.type == b.type && a.flags == b.flags && a.channels == b.channels;
}
std::ostream& operator<<(std::ostream& out, const BusRow& r) {
    return out << r.name << "/" << r.type << "/" << r.flags << "/" << r.channels;
}

TEST(VST3WrapInit, SecondInitializeAnswersFalseButReadsTheHostNameAgain) {
    // The handle starts with a component that has not been initialised, so each test decides when
    // and with which host that happens.
    WrapHandle wrap;
    wrap.host.name = u"First Host";
    EXPECT_EQ(wrap->initialize(&wrap.host), kResultOk);
    EXPECT_STREQ(wrap->getHostName(), "First Host");
    EXPECT_EQ(wrap->getBusCount(kAudio, kInput), 1);

    // Changed between the two calls to show that the second one, though refused, still refreshes
    // the name.
    wrap.host.name = u"Zw\u00f6lf \u266b";  // non-ASCII arrives as UTF-8
    EXPECT_EQ(wrap->initialize(&wrap.host), kResultFalse);
    EXPECT_STREQ(wrap->getHostName(), "Zw\xc3\xb6lf \xe2\x99\xab");
    // The buses were not added a second time.
    EXPECT_EQ(wrap->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(wrap->terminate(), kResultOk);
}

TEST(VST3WrapInit, PlugIsToldItRunsUnderTheVst3HostRightAfterCreation) {
    WrapHandle wrap;
    // No initialize call has been made here, so the single entry must date from the component's
    // construction. A second call would make the vector longer.
    ASSERT_EQ(wrap.plug->flag2Calls, std::vector<bool>{true});
}

// Changes one answer of the plug-in at a time and compares all four bus lists, so a side effect on
// another list shows up too.
TEST(VST3WrapInit, BusTableFollowsThePlugInsAnswers) {
    struct Case {
        const char* what;
        PlugTraits traits;
        std::vector<BusRow> audioIn, audioOut, eventIn, eventOut;
    };
    const BusRow stereoIn{"Stereo In", kMain, BusInfo::kDefaultActive, 2};
    const BusRow stereoOut{"Stereo Out", kMain, BusInfo::kDefaultActive, 2};
    const BusRow sidechain{"Sidechain", kAux, BusInfo::kDefaultActive, 2};
    // MIDI In carries no default-active flag, unlike the other buses: a host has to activate it
    // itself.
    const BusRow midiIn16{"MIDI In", kMain, 0, 16};
    const BusRow midiIn1{"MIDI In", kMain, 0, 1};
    const BusRow midiOut{"MIDI Out", kMain, BusInfo::kDefaultActive, 16};
    PlugTraits oneChannel;
    // Both questions about channels must be denied to bring the bus down to one channel.
    oneChannel.vendorAnswer = 0;
    oneChannel.perChannel = 0;
    PlugTraits busOnly = oneChannel;
    busOnly.vendorAnswer = 1;  // 'mchn' alone gives the bus 16 channels
    PlugTraits noMidiIn;
    noMidiIn.midiIn = false;
    PlugTraits noMidiOut;
    noMidiOut.midiOut = false;
    PlugTraits fewerOutputs;
    // With one output and more inputs, a sidechain bus appears; the output bus is still announced
    // with two channels.
    fewerOutputs.outputs = 1;
    PlugTraits noInputs;
    // Even a plug-in that declares no inputs gets a stereo input bus.
    noInputs.inputs = 0;
    const Case cases[] = {
        {"two in, two out", {}, {stereoIn}, {stereoOut}, {midiIn16}, {midiOut}},
        {"no inputs declared", noInputs, {stereoIn}, {stereoOut}, {midiIn16}, {midiOut}},
        {"fewer outputs than inputs",
         fewerOutputs,
         {stereoIn, sidechain},
         {stereoOut},
         {midiIn16},
         {midiOut}},
        {"one MIDI channel", oneChannel, {stereoIn}, {stereoOut}, {midiIn1}, {midiOut}},
        {"channel bus query", busOnly, {stereoIn}, {stereoOut}, {midiIn16}, {midiOut}},
        {"no MIDI input", noMidiIn, {stereoIn}, {stereoOut}, {}, {midiOut}},
        {"no MIDI output", noMidiOut, {stereoIn}, {stereoOut}, {midiIn16}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new component for each row, because the bus table is built from the plug-in's answers
        // at initialisation.
        WrapHandle wrap(c.traits);
        ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
        EXPECT_EQ(buses(wrap.wrap, kAudio, kInput), c.audioIn);
        EXPECT_EQ(buses(wrap.wrap, kAudio, kOutput), c.audioOut);
        EXPECT_EQ(buses(wrap.wrap, kEvent, kInput), c.eventIn);
        EXPECT_EQ(buses(wrap.wrap, kEvent, kOutput), c.eventOut);
        wrap->terminate();
        // Terminate empties the table, so a later initialize can build it afresh without doubling
        // the buses.
        EXPECT_EQ(wrap->getBusCount(kAudio, kInput), 0);
    }
}

// A request is taken or refused as a whole: after a refusal the bus names and the plug-in's
// channel count must be what they were.
TEST(VST3WrapBuses, SetBusArrangementsAcceptsOnlyWhatThePlugInCanProcess) {
    constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;
    constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
    // An arrangement is a mask with one bit per speaker. 55 is 32 + 16 + 4 + 2 + 1, which makes
    // five speakers; 0x1FF has nine bits set and is refused even with any-arrangement.
    constexpr SpeakerArrangement k50 = 55;
    constexpr SpeakerArrangement k9 = 0x1FF;
    struct Case {
        const char* what;
        bool mono, any;
        std::vector<SpeakerArrangement> ins, outs;
        tresult answer;
        const char* inName;  // the first input bus afterwards
        const char* outName;
        // Accepting mono renames the buses but leaves this at 2, while five speakers on an
        // any-arrangement plug-in raise it to 5.
        int32 plugChannels;  // the plug-in's input count afterwards
    };
    const Case cases[] = {
        {"stereo", false, false, {kStereo}, {kStereo}, kResultOk, "Stereo In", "Stereo Out", 2},
        {"stereo with a second input",
         false,
         false,
         {kStereo, kStereo},
         {kStereo},
         kResultOk,
         "Stereo In",
         "Stereo Out",
         2},
        {"mono without the mono flag",
         false,
         false,
         {kMono},
         {kMono},
         kResultFalse,
         "Stereo In",
         "Stereo Out",
         2},
        {"mono with the mono flag",
         true,
         false,
         {kMono},
         {kMono},
         kResultOk,
         "Mono In",
         "Mono Out",
         2},
        {"5.0 without any-arrangement",
         false,
         false,
         {k50},
         {k50},
         kResultFalse,
         "Stereo In",
         "Stereo Out",
         2},
        {"5.0 with any-arrangement",
         false,
         true,
         {k50},
         {k50},
         kResultOk,
         "Surround In",
         "Surround Out",
         5},
        {"nine speakers", false, true, {k9}, {k9}, kResultFalse, "Stereo In", "Stereo Out", 2},
        {"input differs from output",
         true,
         true,
         {kMono},
         {kStereo},
         kResultFalse,
         "Stereo In",
         "Stereo Out",
         2},
        {"three inputs",
         false,
         false,
         {kStereo, kStereo, kStereo},
         {kStereo},
         kResultFalse,
         "Stereo In",
         "Stereo Out",
         2},
        {"no input", false, false, {}, {kStereo}, kResultFalse, "Stereo In", "Stereo Out", 2},
        {"two outputs",
         false,
         false,
         {kStereo},
         {kStereo, kStereo},
         kResultFalse,
         "Stereo In",
         "Stereo Out",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugTraits traits;
        traits.mono = c.mono;
        traits.anyChannelCount = c.any;
        WrapHandle wrap(traits);
        ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
        // A baseline, since creating and initialising the component may already have resumed the
        // plug-in.
        const int resumes = wrap.plug->resumes;
        // The call takes pointers to mutable arrays, and the table is const, so each row is copied
        // first.
        std::vector<SpeakerArrangement> ins = c.ins, outs = c.outs;
        EXPECT_EQ(wrap->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                           static_cast<int32>(outs.size())),
                  c.answer);
        BusInfo info{};
        ASSERT_EQ(wrap->getBusInfo(kAudio, kInput, 0, info), kResultOk);
        EXPECT_EQ(narrow(info.name), c.inName);
        ASSERT_EQ(wrap->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
        EXPECT_EQ(narrow(info.name), c.outName);
        // Holds for the row with a second input as well: two arrangements are accepted there, yet
        // a single input bus remains afterwards.
        EXPECT_EQ(wrap->getBusCount(kAudio, kInput), 1);
        EXPECT_EQ(wrap.plug->getAeffect()->numInputs, c.plugChannels);
        // Only an any-arrangement plug-in is told and resumed.
        EXPECT_EQ(wrap.plug->resumes - resumes, c.any && c.answer == kResultOk ? 1 : 0);
    }
}

TEST(VST3WrapBuses, SurroundGivesThePlugInItsChannelNamesInItsOwnOrder) {
    const std::vector<ChannelName> names = VST3Wrap::buildChannelNames(55);
    ASSERT_EQ(names.size(), 5u);
    // The number is the channel's place in speaker order, and the list's order is the plug-in's.
    // Center is the third speaker, hence channel 2, but it comes last in the list.
    const std::vector<std::tuple<int, std::string, std::string>> expected = {
        {0, "Left", "Mid"},
        {1, "Right", "Side"},
        {3, "Ls", "Mid s"},
        {4, "Rs", "Side s"},
        {2, "Center", "Center"}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i].channel, std::get<0>(expected[i])) << i;
        EXPECT_EQ(names[i].name, std::get<1>(expected[i])) << i;
        EXPECT_EQ(names[i].altName, std::get<2>(expected[i])) << i;
    }
    // Not in the order table: speaker order; past the speakers or past the named bits: "".
    const auto stereo = VST3Wrap::buildChannelNames(SpeakerArr::kStereo);
    ASSERT_EQ(stereo.size(), 2u);
    EXPECT_EQ(stereo[1].name, "Right");
    // The index counts the speakers set in the mask: stereo has 0 and 1, so 2 is past the end.
    EXPECT_EQ(VST3Wrap::speakerName(SpeakerArr::kStereo, 2, false), "");
    // The two lines mark the edge of the name table: bit 50 has no name, while bit 49 still has
    // one. With a single bit set, index 0 means that speaker.
    EXPECT_EQ(VST3Wrap::speakerName(SpeakerArrangement{1} << 50, 0, false), "");
    EXPECT_EQ(VST3Wrap::speakerName(SpeakerArrangement{1} << 49, 0, false), "15");

    PlugTraits traits;
    traits.anyChannelCount = true;
    WrapHandle wrap(traits);
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    // One variable serves as input and output arrangement, which also meets the rule that the two
    // must match.
    SpeakerArrangement arr = 55;
    ASSERT_EQ(wrap->setBusArrangements(&arr, 1, &arr, 1), kResultOk);
    ASSERT_EQ(wrap.plug->getChannelNames().size(), 5u);
    // Index 4 is the last entry, so finding Center there shows that the plug-in received the
    // reordered list.
    EXPECT_EQ(wrap.plug->getChannelNames()[4].name, "Center");
}

TEST(VST3WrapBuses, SampleSizesFollowTheDoublePrecisionFlag) {
    struct Case {
        bool doubles;
        int32 size;
        tresult answer;
    };
    // The values 2 and -1 are no known sample size and are refused even when the plug-in handles
    // doubles.
    const Case cases[] = {{true, kSample32, kResultTrue}, {false, kSample32, kResultTrue},
                          {true, kSample64, kResultTrue}, {false, kSample64, kResultFalse},
                          {true, 2, kResultFalse},        {true, -1, kResultFalse}};
    for (const Case& c : cases) {
        PlugTraits traits;
        traits.doubles = c.doubles;
        WrapHandle wrap(traits);
        // Asked before initialize: the answer depends on the plug-in's flag alone.
        EXPECT_EQ(wrap->canProcessSampleSize(c.size), c.answer)
            << "doubles " << c.doubles << " size " << c.size;
    }
}

TEST(VST3WrapBuses, ProcessingSetUpReachesThePlugIn) {
    WrapHandle wrap;
    // The first "on" after construction changes nothing.
    const int resumes = wrap.plug->resumes, suspends = wrap.plug->suspends;
    EXPECT_EQ(wrap->setProcessing(true), kResultOk);
    EXPECT_EQ(wrap.plug->resumes, resumes);
    EXPECT_EQ(wrap->setProcessing(false), kResultOk);
    EXPECT_EQ(wrap.plug->suspends, suspends + 1);
    EXPECT_EQ(wrap->setProcessing(true), kResultOk);
    EXPECT_EQ(wrap.plug->resumes, resumes + 1);

    // Offline mode, 32-bit samples, blocks of up to 512 and a rate of 48000.
    ProcessSetup setup{kOffline, kSample32, 512, 48000.0};
    EXPECT_EQ(wrap->setupProcessing(setup), kResultOk);
    EXPECT_EQ(wrap.plug->getSampleRate(), 48000.0f);
    // One suspend came from switching processing off and one from the set-up. The resumes add up
    // the same way, so the set-up brackets its changes with a suspend and a resume.
    EXPECT_EQ(wrap.plug->suspends, suspends + 2);
    EXPECT_EQ(wrap.plug->resumes, resumes + 2);
    // Asked through the plug-in's own host callback, which must answer from the mode that was last
    // set up.
    EXPECT_EQ(wrap.plug->host(audioMasterGetCurrentProcessLevel), kVstProcessLevelOffline);
    setup.processMode = kRealtime;
    wrap->setupProcessing(setup);
    EXPECT_EQ(wrap.plug->host(audioMasterGetCurrentProcessLevel), kVstProcessLevelRealtime);

    // The delay is set after the set-up and still shows in the answer, so the latency is read from
    // the plug-in's current value.
    wrap.plug->setInitialDelay(77);
    EXPECT_EQ(wrap->getLatencySamples(), 77u);
    EXPECT_EQ(wrap->getTailSamples(), 0u);
    // The component and its controller are one object, and its state goes through setState
    // instead.
    EXPECT_EQ(wrap->setComponentState(nullptr), kNotImplemented);
}

TEST(VST3WrapInterfaces, OffersUnitsMidiMappingAndChannelContextButGainReductionOnlyWhenReported) {
    WrapHandle wrap;
    for (const TUID* iid : {&IUnitInfo::iid, &IMidiMapping::iid, &IInfoListener::iid,
                            &IEditController::iid, &IAudioProcessor::iid, &IComponent::iid}) {
        void* obj = nullptr;
        EXPECT_EQ(wrap->queryInterface(*iid, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        static_cast<FUnknown*>(obj)->release();
    }
    // Refused here because this plug-in reports no gain reduction. The pointer must come back null
    // as well, so that a caller cannot use a stale one.
    void* obj = nullptr;
    EXPECT_EQ(wrap->queryInterface(IGainReductionInfo::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    PlugTraits traits;
    traits.gainReduction = 0.5f;
    WrapHandle reducing(traits);
    ASSERT_EQ(reducing->queryInterface(IGainReductionInfo::iid, &obj), kResultOk);
    auto* info = static_cast<IGainReductionInfo*>(obj);
    // The plug-in reports a linear factor and the host reads decibels: 20 * log10(0.5) is about
    // -6.02.
    EXPECT_NEAR(info->getGainReductionValueInDb(), 20.0 * std::log10(0.5), 1e-6);
    info->release();
}

// ---- State -------------------------------------------------------------------------------------

std::string savedState(VST3Wrap* wrap) {
    MemoryStream stream;
    EXPECT_EQ(wrap->getState(&stream), kResultOk);
    return stream.data;
}

TEST(VST3WrapState, RoundTripInBothChunkForms) {
    // Level 0 stores the state as plain JSON text; level 9 stores it in a compressed envelope that
    // starts with "ZIP ".
    for (const VstInt32 level : {0, 9}) {
        SCOPED_TRACE(level);
        WrapHandle source;
        source.plug->compressionLevel = level;
        source.plug->setParameter(kLevel, 0.75f);
        // Parameters are set in normalised form, so the plain value 12 is converted first.
        source.plug->setParameter(kTranspose, source.plug->plainToNormalized(kTranspose, 12));
        const std::string bytes = savedState(source.wrap);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.substr(0, 4) == "ZIP ", level > 0);
        if (level == 0) {
            EXPECT_EQ(bytes.front(), '{');
        }

        WrapHandle target;
        target.plug->compressionLevel = level;
        MemoryStream stream(bytes);
        ASSERT_EQ(target->setState(&stream), kResultOk);
        EXPECT_FLOAT_EQ(target.plug->getParameter(kLevel), 0.75f);
        EXPECT_FLOAT_EQ(target.plug->getParameterPlain(kTranspose), 12.0f);
        // The host reads the loaded values back in its own form.
        EXPECT_DOUBLE_EQ(target->getParamNormalized(kLevel), 0.75);
        // The host's form counts in steps: plain value 12 is step 62 of 99, about 0.626.
        EXPECT_NEAR(target->getParamNormalized(kTranspose), 62.0 / 99.0, 1e-6);
        // Saving again must give identical bytes, which would expose a value lost or changed by
        // loading.
        EXPECT_EQ(savedState(target.wrap), bytes);
    }
}

TEST(VST3WrapState, StreamsThatCannotBeReadWholeOrHoldNoStateChangeNothing) {
    WrapHandle source;
    // Uncompressed, so that the cases below work on readable JSON and the cut envelope is the sole
    // compressed input.
    source.plug->compressionLevel = 0;
    source.plug->setParameter(kLevel, 0.75f);
    const std::string good = savedState(source.wrap);
    WrapHandle zipped;
    zipped.plug->setParameter(kLevel, 0.75f);
    std::string brokenZip = savedState(zipped.wrap);
    ASSERT_EQ(brokenZip.substr(0, 4), "ZIP ");
    // Half of the data keeps the "ZIP " marker, so the envelope is recognised but ends before its
    // content does.
    brokenZip.resize(brokenZip.size() / 2);

    struct Case {
        const char* what;
        std::function<void(MemoryStream&)> setUp;
        tresult answer;
        // An empty list means that the plug-in was not called at all. Content that is no state
        // must be turned away before it gets that far.
        std::vector<VstInt32> chunks;  // what the plug-in was handed
    };
    const Case cases[] = {
        {"whole, seekable",
         [&](MemoryStream& s) { s.data = good; },
         kResultOk,
         {static_cast<VstInt32>(good.size())}},
        {"whole, not seekable",
         [&](MemoryStream& s) {
             s.data = good;
             // The length cannot be found by seeking, so the reader has to collect data until the
             // stream runs out.
             s.seekable = false;
         },
         kResultOk,
         {static_cast<VstInt32>(good.size())}},
        {"short read",
         [&](MemoryStream& s) {
             s.data = good;
             // Fewer bytes arrive than the stream's size promises. A partial state must not be
             // applied.
             s.readLimit = 10;
         },
         kResultFalse,
         {}},
        {"failed read",
         [&](MemoryStream& s) {
             s.data = good;
             s.failReads = true;
         },
         kResultFalse,
         {}},
        {"failed read, not seekable",
         [&](MemoryStream& s) {
             s.data = good;
             s.failReads = true;
             s.seekable = false;
         },
         kResultFalse,
         {}},
        {"claims more than 64 MB",
         [&](MemoryStream& s) {
             s.data = good;
             // One byte above the limit, so the size claim alone must cause the refusal although
             // the real data is small.
             s.claimedSize = VST3Wrap::kMaxStateBytes + 1;
         },
         kResultFalse,
         {}},
        {"never ends, not seekable",
         [&](MemoryStream& s) {
             s.seekable = false;
             // With no size to check and no end to reach, the reader has to stop by its own limit.
             s.endless = true;
         },
         kResultFalse,
         {}},
        {"not JSON", [](MemoryStream& s) { s.data = "certainly not a state"; }, kResultFalse, {}},
        {"JSON but no object", [](MemoryStream& s) { s.data = "[1, 2, 3]"; }, kResultFalse, {}},
        {"cut envelope", [&](MemoryStream& s) { s.data = brokenZip; }, kResultFalse, {}},
        {"empty", [](MemoryStream&) {}, kResultOk, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WrapHandle wrap;
        MemoryStream stream;
        // An empty stream is the odd one out: it succeeds and hands the plug-in a chunk of size 0,
        // which leaves the parameters alone.
        c.setUp(stream);
        EXPECT_EQ(wrap->setState(&stream), c.answer);
        EXPECT_EQ(wrap.plug->chunkSizes, c.chunks);
        // 0.25 is the level of an untouched plug-in and 0.75 the saved one, so every refused
        // stream must leave 0.25.
        EXPECT_FLOAT_EQ(wrap.plug->getParameter(kLevel),
                        c.chunks.empty() || c.chunks[0] == 0 ? 0.25f : 0.75f);
    }
}

TEST(VST3WrapState, HostsRestoreIsNotReportedBackAndEndsInOneRestart) {
    WrapHandle source;
    source.plug->setParameter(kLevel, 0.5f);
    // A second changed parameter, so that reporting edits one by one would show as more than one
    // call.
    source.plug->setParameter(kSwitch, 0.0f);
    const std::string bytes = savedState(source.wrap);

    WrapHandle wrap;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    ASSERT_EQ(wrap->setComponentHandler(&wrap.handler), kResultOk);
    // The plug-in does report its program changes and parameter edits otherwise.
    wrap.plug->setProgram(0);
    // Taking the calls also empties the record, so that what is read after setState belongs to the
    // restore alone.
    ASSERT_GT(wrap.handler.take().size(), 0u);

    MemoryStream stream(bytes);
    ASSERT_EQ(wrap->setState(&stream), kResultOk);
    const auto calls = wrap.handler.take();
    // One restart stands for all changed values. An edit reported for a value the host has just
    // set would appear here as an extra call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "restart");
    EXPECT_EQ(calls[0].id, static_cast<ParamID>(kParamValuesChanged));
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(kLevel), 0.5);
    // Reports flow again afterwards.
    wrap.plug->host(audioMasterBeginEdit, kLevel);
    EXPECT_EQ(wrap.handler.take().size(), 1u);
    wrap->terminate();
}

// A host that holds a lock of its own while it sets the state (Ardour loading a preset) and
// takes it again when told of a restart: with a run loop to deliver on, the restart never comes
// from inside setState but at the loop's next turn, on the host's UI thread.
TEST(VST3WrapState, TheRestartAfterTheHostsRestoreComesAtTheLoopsNextTurn) {
    WrapHandle source;
    source.plug->setParameter(kLevel, 0.5f);
    const std::string bytes = savedState(source.wrap);

    WrapHandle wrap;
    // Set before initialize, because that is when the component looks to the host for a run loop.
    wrap.host.loop = &wrap.loop;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    ASSERT_EQ(wrap->setComponentHandler(&wrap.handler), kResultOk);
    // The component has registered its timer on the loop, which is what the delayed restart
    // travels on.
    ASSERT_EQ(wrap.loop.timerCount(), 1u);
    MemoryStream stream(bytes);
    ASSERT_EQ(wrap->setState(&stream), kResultOk);
    EXPECT_EQ(wrap.handler.size(), 0u) << "the host was called back from inside setState";
    // The values are in place at once; just the notice to the host waits for the loop.
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(kLevel), 0.5);
    // The loop is fired by hand on this thread, which therefore plays the host's UI thread in the
    // thread check below.
    wrap.loop.fire();
    const auto calls = wrap.handler.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "restart");
    EXPECT_EQ(calls[0].id, static_cast<ParamID>(kParamValuesChanged));
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    wrap->terminate();
}

TEST(VST3WrapState, GetStateFailsWhenTheStreamTakesFewerBytes) {
    WrapHandle wrap;
    MemoryStream stream;
    // Five bytes are fewer than any saved state here needs, so the write ends short and must be
    // reported as a failure.
    stream.writeLimit = 5;
    EXPECT_EQ(wrap->getState(&stream), kResultFalse);
    // A null stream is a different kind of error from a failed one and gets its own answer in both
    // directions.
    EXPECT_EQ(wrap->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(wrap->setState(nullptr), kInvalidArgument);
}

// ---- Texts -------------------------------------------------------------------------------------

TEST(VST3WrapText, Utf8AndUtf16ConvertWithinTheFieldWithoutSplittingACharacter) {
    String128 field;
    // 126 ASCII units then a character needing a surrogate pair: it does not fit in 127.
    std::string text(126, 'a');
    text += "\xf0\x9f\x8e\xb9";  // U+1F3B9
    // The field holds 128 units including the terminator, so 127 are usable. 126 + 2 would need
    // 128, and the whole pair is dropped rather than its first half kept.
    utf8ToUtf16(text, field, 128);
    EXPECT_EQ(std::char_traits<char16_t>::length(field), 126u);
    // One letter fewer makes room: 125 + 2 is exactly 127.
    text.erase(0, 1);
    utf8ToUtf16(text, field, 128);
    EXPECT_EQ(std::char_traits<char16_t>::length(field), 127u);
    // U+1F3B9 less 0x10000 is 0xF3B9. Its upper bits, 0x3C, are added to 0xD800 and its lower ten,
    // 0x3B9, to 0xDC00.
    EXPECT_EQ(field[125], 0xD83C);
    EXPECT_EQ(field[126], 0xDFB9);
    // Invalid bytes become U+FFFD.
    utf8ToUtf16(
        "a\xff"
        "b",
        field, 128);
    // The input literal above is split in two because a hex escape takes every hex digit that
    // follows, so the b would otherwise become part of it.
    EXPECT_EQ(std::u16string(field), u"a\uFFFDb");

    // Back to UTF-8: a lone surrogate becomes U+FFFD; a cut never splits a sequence.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(utf16ToUtf8(lone, 128), "x\xef\xbf\xbdy");
    std::u16string many(60, u'\u00e9');  // two bytes each in UTF-8
    // Eight bytes leave seven for text. Three characters of two bytes use six, and the seventh
    // stays free because a fourth character would be cut in half.
    char out[8];
    utf16ToUtf8(many.c_str(), 128, out, sizeof(out));
    EXPECT_STREQ(out, "\xc3\xa9\xc3\xa9\xc3\xa9");
    // The channel context keeps ASCII only.
    EXPECT_EQ(utf16ToAscii(u"Kan\u00e4l 1", 128), "Kan?l 1");
}

}  // namespace

namespace {

TEST(VST3WrapView, CreateViewHoldsTheComponentUntilTheViewGoes) {
    WrapHandle wrap;
    // Reads the reference count without changing it: release returns what is left after giving
    // back the reference just added.
    const auto references = [&] {
        wrap->addRef();
        return wrap->release();
    };
    const uint32 before = references();
    IPlugView* view = wrap->createView("editor");
    ASSERT_NE(view, nullptr);
    // The view holds one reference of its own, so the component cannot disappear while the host
    // still has the view open.
    EXPECT_EQ(references(), before + 1);
    void* obj = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugView::iid, &obj), kResultOk);
    // Gives back the reference from queryInterface; the one from createView keeps the view alive
    // until the end of the test.
    view->release();
    // Whatever name the host asks for, a view comes.
    IPlugView* other = wrap->createView(nullptr);
    ASSERT_NE(other, nullptr);
    other->release();
    // The last reference to the first view goes here, and with it that view's hold on the
    // component.
    view->release();
    EXPECT_EQ(references(), before);
}

}  // namespace
