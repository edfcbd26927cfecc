// The component over the products' own plug-in objects: the rack's buses, its 5207 host
// parameters, and defaults a host can send back (after snapping them to the step grid) to reset
// a parameter; for both products, every value comes back unchanged through a saved state and
// the plain values a host keeps of it.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ProductWrapSupport.h"
#include "device/DumpInsertFX.h"
#include "device/InsertFX.h"
#include "keyboard/ParluneSysex.h"
#include "vst3/ModuleState.h"

namespace {

using namespace wraptest;

std::string busName(VST3Wrap* wrap, MediaType type, BusDirection dir, int32 index,
                    int32* channels = nullptr, uint32* flags = nullptr) {
    BusInfo info{};
    if (wrap->getBusInfo(type, dir, index, info) != kResultOk) return "(none)";
    if (channels) *channels = info.channelCount;
    if (flags) *flags = info.flags;
    return narrow(info.name);
}

TEST(VST3WrapRack, BusesAndParameterCount) {
    ProductWrap rack;
    VST3Wrap* wrap = rack.wrap;
    int32 channels = 0;
    uint32 flags = 0;
    EXPECT_EQ(wrap->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(busName(wrap, kAudio, kInput, 0, &channels), "Stereo In");
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(busName(wrap, kAudio, kOutput, 0, &channels), "Stereo Out");
    EXPECT_EQ(busName(wrap, kEvent, kInput, 0, &channels, &flags), "MIDI In");
    EXPECT_EQ(channels, 16);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(busName(wrap, kEvent, kOutput, 0, &channels, &flags), "MIDI Out");
    EXPECT_EQ(channels, 16);
    EXPECT_EQ(flags, static_cast<uint32>(BusInfo::kDefaultActive));
    EXPECT_EQ(wrap->getBusCount(kEvent, kOutput), 1);

    EXPECT_EQ(wrap->getParameterCount(), 5207);
    ParameterInfo info{};
    ASSERT_EQ(wrap->getParameterInfo(3126, info), kResultOk);
    EXPECT_EQ(narrow(info.title), "Program");
    ASSERT_EQ(wrap->getParameterInfo(5206, info), kResultOk);
    EXPECT_EQ(narrow(info.title), "CC127 Chan 16");
    // Gain reduction is never offered by the rack.
    void* obj = nullptr;
    EXPECT_EQ(wrap->queryInterface(IGainReductionInfo::iid, &obj), kNoInterface);
}

TEST(VST3WrapRack, DeviceParameterRecordComesFromThePlugIn) {
    ProductWrap rack;
    PlugBase* plug = rack.wrap->getPlug();
    for (const VstInt32 index : {0, 100, 3125}) {
        SCOPED_TRACE(index);
        ParameterInfo info{};
        ASSERT_EQ(rack.wrap->getParameterInfo(index, info), kResultOk);
        char name[64] = {};
        plug->getParameterName(index, name, sizeof(name));
        EXPECT_EQ(info.id, static_cast<ParamID>(index));
        EXPECT_EQ(narrow(info.title), name);
        EXPECT_EQ(narrow(info.units), "");
        EXPECT_EQ(info.stepCount, plug->getParameterNumSteps(index));
        EXPECT_EQ(info.unitId, plug->getParameterGroup(index));
        EXPECT_EQ(info.flags & ParameterInfo::kCanAutomate, ParameterInfo::kCanAutomate);
    }
}

// For every stepped parameter: the default, snapped by a host to the grid of its step count and
// sent back, gives the plug-in its own default plain value, whether or not the module flag
// lowered the step count.
TEST(VST3WrapRack, DefaultsSurviveTheHostsSnapToTheStepGrid) {
    ProductWrap rack;
    VST3Wrap* wrap = rack.wrap;
    PlugBase* plug = wrap->getPlug();
    int stepped = 0;
    bool sawPitchBendDown = false;
    std::vector<std::string> wrong;
    for (const bool module : {false, true}) {
        setModuleInitialised(module);
        for (VstInt32 i = 0; i < plug->getNumParams(); ++i) {
            ParameterInfo info{};
            ASSERT_EQ(wrap->getParameterInfo(i, info), kResultOk);
            if (info.stepCount <= 0) continue;
            ++stepped;
            const double snapped =
                std::round(info.defaultNormalizedValue * info.stepCount) / info.stepCount;
            const float sent = plug->convertIntegerRange(i, static_cast<float>(snapped), false);
            const float plain = plug->normalizedToPlain(i, sent);
            const float expected = plug->normalizedToPlain(i, plug->getParameterDefault(i));
            if (plain != expected)
                wrong.push_back(narrow(info.title) + " (" + std::to_string(i) + "), steps " +
                                std::to_string(info.stepCount) + ", module flag " +
                                std::to_string(module) + ": " + std::to_string(plain) +
                                " instead of " + std::to_string(expected));
            if (narrow(info.title) == "System Pitch Bend Down Range") {
                sawPitchBendDown = true;
                EXPECT_EQ(plain, 10.0f);
            }
        }
    }
    setModuleInitialised(false);
    EXPECT_GT(stepped, 100);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " parameters, the first: " << wrong.front();
    EXPECT_TRUE(sawPitchBendDown);
}

// What a host lists as the rack's presets: the one program list, holding the plug-in's one
// program under its own name ("-"), reached through the program-change parameter.
TEST(VST3WrapRack, OneProgramNamedAsThePlugInNamesIt) {
    ProductWrap rack;
    VST3Wrap* wrap = rack.wrap;
    PlugBase* plug = wrap->getPlug();
    ASSERT_EQ(plug->getAeffect()->numPrograms, 1);
    EXPECT_EQ(wrap->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(wrap->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, 0);
    EXPECT_EQ(narrow(list.name), "Presets");
    EXPECT_EQ(list.programCount, 1);
    String128 name{};
    ASSERT_EQ(wrap->getProgramName(list.id, 0, name), kResultOk);
    EXPECT_EQ(narrow(name), "-");
    // Every unit, the root included, refers to that list.
    for (int32 i = 0; i < wrap->getUnitCount(); ++i) {
        UnitInfo unit{};
        ASSERT_EQ(wrap->getUnitInfo(i, unit), kResultOk);
        EXPECT_EQ(unit.programListId, list.id) << i;
    }
    ParameterInfo info{};
    ASSERT_EQ(wrap->getParameterInfo(plug->getNumParams(), info), kResultOk);
    EXPECT_EQ(info.flags & ParameterInfo::kIsProgramChange, ParameterInfo::kIsProgramChange);
    EXPECT_EQ(info.unitId, kRootUnitId);
    EXPECT_EQ(info.stepCount, 1);
    String128 text{};
    ASSERT_EQ(wrap->getParamStringByValue(info.id, wrap->getParamNormalized(info.id), text),
              kResultOk);
    EXPECT_EQ(narrow(text), "1");
    // A name the plug-in gives its program (a preset file loaded, say) is what the host reads.
    plug->setProgramName("Live Set");
    ASSERT_EQ(wrap->getProgramName(list.id, 0, name), kResultOk);
    EXPECT_EQ(narrow(name), "Live Set");
}

TEST(VST3WrapRack, StateRoundTripAndRefusal) {
    ProductWrap source;
    PlugBase* plug = source.wrap->getPlug();
    plug->setParameter(100, plug->plainToNormalized(100, plug->getParameterMin(100) + 1));
    MemoryStream saved;
    ASSERT_EQ(source.wrap->getState(&saved), kResultOk);
    ASSERT_FALSE(saved.data.empty());

    ProductWrap target;
    MemoryStream load(saved.data);
    ASSERT_EQ(target.wrap->setState(&load), kResultOk);
    EXPECT_EQ(target.wrap->getPlug()->getParameterPlain(100), plug->getParameterPlain(100));
    EXPECT_NEAR(target.wrap->getParamNormalized(100),
                plug->convertIntegerRange(100, plug->getParameter(100), true), 1e-6);
    MemoryStream again;
    ASSERT_EQ(target.wrap->getState(&again), kResultOk);
    EXPECT_EQ(again.data, saved.data);

    MemoryStream junk("{not json");
    EXPECT_EQ(target.wrap->setState(&junk), kResultFalse);
    EXPECT_EQ(target.wrap->getPlug()->getParameterPlain(100), plug->getParameterPlain(100));
}

TEST(VST3WrapRack, ProcessesBothSampleSizesSilently) {
    ProductWrap rack;
    ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
    ASSERT_EQ(rack.wrap->setupProcessing(setup), kResultOk);
    ASSERT_EQ(rack.wrap->setProcessing(true), kResultOk);
    for (const bool doubles : {false, true}) {
        SCOPED_TRACE(doubles ? "64-bit" : "32-bit");
        AudioBlock block(2, 256, doubles);
        for (auto& channel : block.out32) channel.assign(channel.size(), 1.0f);
        for (auto& channel : block.out64) channel.assign(channel.size(), 1.0);
        EventList in, out;
        in.events.push_back(Event{});  // a note-on at the block start
        in.events[0].type = Event::kNoteOnEvent;
        in.events[0].noteOn = {0, 60, 0.0f, 0.8f, 0, -1};
        block.data.inputEvents = &in;
        block.data.outputEvents = &out;
        ASSERT_EQ(rack.wrap->process(block.data), kResultOk);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < 256; ++i) {
                ASSERT_EQ(doubles ? block.out64[c][i] : block.out32[c][i], 0.0) << c << " " << i;
            }
        }
    }
}

// ---- Every value through a saved state and a host's plain values -----------------------------
//
// A host saves a project as the plug-in's state and, for every parameter, the plain value of
// what getParamNormalized reports (Ardour keeps plain values); loading it, it makes a new
// instance, restores the state and sends every saved value back through the process call. Every
// value has to come out of that as it went in, or the project changes with each save.

struct ProductValues {
    const ProductDescription* product;
    std::int32_t firstBlockId, lastBlockId;  // the two insert-effect blocks (state only)
    InsertFXIds effects[2];
    int algorithms[2];
};

bool isEffectId(const InsertFXIds& fx, std::int32_t id) {
    return (id >= fx.modSource && id <= fx.modDestMax) || id == fx.algorithm ||
           (id >= fx.firstParameter && id < fx.firstParameter + kInsertFXGenericParameters);
}

// Every device parameter at a value other than its default (plain steps), then each insert
// effect's algorithm, a destination inside it and its range and generic parameters at values
// that are no steps of any range (the model keeps what the device holds of them).
void fillModel(PlugBase& plug, const ProductValues& p) {
    for (VstInt32 id = 0; id < plug.getNumParams(); ++id) {
        if (isEffectId(p.effects[0], id) || isEffectId(p.effects[1], id)) continue;
        const float min = plug.getParameterMin(id), max = plug.getParameterMax(id);
        const auto span = static_cast<std::uint32_t>(max - min) + 1;
        const float original = plug.normalizedToPlain(id, plug.getParameterDefault(id));
        const std::uint32_t pick = (static_cast<std::uint32_t>(id) * 2654435761u) >> 9;
        float plain = min + static_cast<float>(pick % span);
        if (plain == original) plain = min + static_cast<float>((pick + 1) % span);
        plug.setParameter(id, plug.plainToNormalized(id, plain));
    }
    for (int side = 0; side < 2; ++side) {
        const InsertFXIds& fx = p.effects[side];
        const int algorithm = p.algorithms[side];
        plug.setParameter(fx.algorithm, plug.plainToNormalized(fx.algorithm, algorithm));
        for (const std::int32_t id : {fx.modSource, fx.modSourceMin, fx.modSourceMax})
            plug.setParameter(id, plug.plainToNormalized(id, 5.0f));
        plug.setParameter(fx.modDest, plug.plainToNormalized(fx.modDest, 3.0f));
        plug.setParameter(fx.modDestMin, 0.13f);
        plug.setParameter(fx.modDestMax, 0.87f);
        for (std::int32_t j = 0; j < getInsertFXParamCount(algorithm); ++j)
            plug.setParameter(fx.firstParameter + j,
                              static_cast<float>((j * 37 + 11) % 1001) / 1000.0f);
    }
}

// Every id of [first, last] whose value differs between the two models.
std::string differences(PlugBase& expected, PlugBase& actual, VstInt32 first, VstInt32 last) {
    std::string out;
    for (VstInt32 id = first; id <= last; ++id)
        if (expected.getParameter(id) != actual.getParameter(id))
            out += std::to_string(id) + ": " + std::to_string(expected.getParameter(id)) + " -> " +
                   std::to_string(actual.getParameter(id)) + "\n";
    return out;
}

TEST(VST3WrapValues, EveryValueComesBackThroughAStateAndTheHostsPlainValues) {
    const ProductValues products[] = {
        {&kScratchRack,
         tobrace::kIFXAlgo1Param1,
         tobrace::kSIFXAlgo40Param32,
         {{tobrace::kFXModSource, tobrace::kFXModDest, tobrace::kFXModSourceMin,
           tobrace::kFXModSourceMax, tobrace::kFXModDestMin, tobrace::kFXModDestMax,
           tobrace::kFXInsertChorusMix, tobrace::kFXInsertReverbAmt, tobrace::kFXInsertInputMix,
           tobrace::kFXInsertFXAlgo, tobrace::kFXInsertFXParam1},
          {tobrace::kSFXModSource, tobrace::kSFXModDest, tobrace::kSFXModSourceMin,
           tobrace::kSFXModSourceMax, tobrace::kSFXModDestMin, tobrace::kSFXModDestMax,
           tobrace::kSFXChorusMix, tobrace::kSFXReverbAmt, tobrace::kSFXInsertInputMix,
           tobrace::kSFXInsertFXAlgo, tobrace::kSFXInsertFXParam1}},
         {33, 37}},
        {&kScratchKeyboard,
         parlune::kKIFXAlgo1Param1,
         parlune::kSIFXAlgo40Param32,
         {parlune::kKitInsertFXIds, parlune::kSoundInsertFXIds},
         {0, 29}},
    };
    for (const ProductValues& p : products) {
        SCOPED_TRACE(p.product->name);
        ProductWrap source(*p.product);
        PlugBase& sent = *source.wrap->getPlug();
        fillModel(sent, p);
        MemoryStream saved;
        ASSERT_EQ(source.wrap->getState(&saved), kResultOk);

        // The state alone.
        ProductWrap restored(*p.product);
        MemoryStream load(saved.data);
        ASSERT_EQ(restored.wrap->setState(&load), kResultOk);
        PlugBase& back = *restored.wrap->getPlug();
        const VstInt32 count = back.getNumParams();
        EXPECT_EQ(differences(sent, back, 0, count - 1), "");
        EXPECT_EQ(differences(sent, back, p.firstBlockId, p.lastBlockId), "");

        // What the host keeps: the plain value of each parameter's host value.
        std::vector<double> plains;
        for (VstInt32 id = 0; id < count; ++id) {
            const auto pid = static_cast<ParamID>(id);
            plains.push_back(
                restored.wrap->normalizedParamToPlain(pid, restored.wrap->getParamNormalized(pid)));
        }

        // A new instance: the state, then every saved value through the process call.
        ProductWrap loaded(*p.product);
        MemoryStream again(saved.data);
        ASSERT_EQ(loaded.wrap->setState(&again), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        ASSERT_EQ(loaded.wrap->setupProcessing(setup), kResultOk);
        ASSERT_EQ(loaded.wrap->setProcessing(true), kResultOk);
        ParameterChanges changes;
        for (VstInt32 id = 0; id < count; ++id) {
            const auto pid = static_cast<ParamID>(id);
            changes.queues.emplace_back(pid,
                                        std::vector<std::pair<int32, double>>{
                                            {0, loaded.wrap->plainParamToNormalized(
                                                    pid, plains[static_cast<std::size_t>(id)])}});
        }
        AudioBlock block(2, 64);
        block.data.inputParameterChanges = &changes;
        ASSERT_EQ(loaded.wrap->process(block.data), kResultOk);
        PlugBase& reloaded = *loaded.wrap->getPlug();
        EXPECT_EQ(differences(sent, reloaded, 0, count - 1), "");
        EXPECT_EQ(differences(sent, reloaded, p.firstBlockId, p.lastBlockId), "");
        MemoryStream resaved;
        ASSERT_EQ(loaded.wrap->getState(&resaved), kResultOk);
        EXPECT_EQ(resaved.data, saved.data);
    }
}

}  // namespace
