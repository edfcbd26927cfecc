// The single-component effect, class factory and plug-view bases: one reference count behind
// every interface, the sub-object each interface id answers with, bus lists, what the host's
// context and component handler cost in references, and the default answers hosts rely on.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kit/vst3/PlugView.h"
#include "kit/vst3/PluginFactory.h"
#include "kit/vst3/SingleComponentEffect.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Current count of an object, read through the interface without changing it.
uint32 refsOf(FUnknown* object) {
    // Interfaces offer no way to read the count, but release returns it: with n references, addRef
    // makes n + 1 and release answers n. The caller must hold a reference of its own, and no other
    // thread may be counting meanwhile, or the answer is out of date.
    object->addRef();
    return object->release();
}

// An effect that reports its destruction.
class TestEffect : public SingleComponentEffect {
public:
    // The flag is borrowed and written from the destructor, so it has to outlive the effect. Tests
    // that do not care about destruction pass nothing.
    explicit TestEffect(bool* destroyed = nullptr) : destroyed(destroyed) {}
    ~TestEffect() override {
        if (destroyed != nullptr) *destroyed = true;
    }

private:
    bool* destroyed;
};

// Host-side objects on the stack: they count references and are never deleted through them.
template <class I>
class Counted : public I {
public:
    // Knows only two ids, its interface and FUnknown. Other queries clear the pointer and leave
    // the count alone.
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, I::iid)) {
            ++refs;
            *obj = static_cast<I*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is a signed int, so one release too many shows in refs as a number below the
    // expected one instead of wrapping round.
    uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++refs); }
    uint32 PLUGIN_API release() override { return static_cast<uint32>(--refs); }

    int refs = 1;  // the holder's own
};

class FakeHost : public Counted<IHostApplication> {
public:
    tresult PLUGIN_API getName(String128 name) override {
        name[0] = 0;
        return kResultOk;
    }
    // Refuses to create host objects and clears the output, so a caller that ignores the result
    // still finds null.
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
        *obj = nullptr;
        return kResultFalse;
    }
};

class FakeHandler : public Counted<IComponentHandler> {
public:
    // The three edit calls log themselves as text in one list, so a test can check order and
    // arguments in a single comparison.
    tresult PLUGIN_API beginEdit(ParamID id) override {
        calls.push_back("begin " + std::to_string(id));
        return answer;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
        // std::to_string prints a double with six decimals: 0.25 is logged as "0.250000".
        calls.push_back("perform " + std::to_string(id) + " " + std::to_string(value));
        return answer;
    }
    tresult PLUGIN_API endEdit(ParamID id) override {
        calls.push_back("end " + std::to_string(id));
        return answer;
    }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    std::vector<std::string> calls;
    // A test may change this between calls to see that the effect passes the handler's result on
    // unchanged.
    tresult answer = kResultOk;
};

TEST(SingleComponentEffect, EachInterfaceIdAnswersItsSubObjectWithAReference) {
    bool destroyed = false;
    auto* effect = new TestEffect(&destroyed);
    struct Case {
        const char* name;
        const char* iid;
        void* expected;
    };
    // Each expected address is computed by the compiler's own cast before it becomes a void
    // pointer. FUnknown and IPluginBase are reached by way of IComponent because the effect
    // inherits them along more than one path, and this also fixes which face has to answer for
    // them.
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, static_cast<FUnknown*>(static_cast<IComponent*>(effect))},
        {"IPluginBase", IPluginBase::iid,
         static_cast<IPluginBase*>(static_cast<IComponent*>(effect))},
        {"IComponent", IComponent::iid, static_cast<IComponent*>(effect)},
        {"IAudioProcessor", IAudioProcessor::iid, static_cast<IAudioProcessor*>(effect)},
        {"IEditController", IEditController::iid, static_cast<IEditController*>(effect)},
        {"IEditController2", IEditController2::iid, static_cast<IEditController2*>(effect)},
        {"IConnectionPoint", IConnectionPoint::iid, static_cast<IConnectionPoint*>(effect)},
    };
    FUnknown* root = static_cast<IComponent*>(effect);
    // One for the creation reference that the test holds.
    uint32 expectedRefs = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* obj = nullptr;
        EXPECT_EQ(root->queryInterface(c.iid, &obj), kResultOk);
        EXPECT_EQ(obj, c.expected);
        // Each successful query must add exactly one reference. The seven cases take the count
        // from 1 to 8, and none is given back until the end.
        EXPECT_EQ(refsOf(root), ++expectedRefs);
    }
    // The sub-objects really are those interfaces: calls through them reach the effect.
    void* obj = nullptr;
    ASSERT_EQ(root->queryInterface(IAudioProcessor::iid, &obj), kResultOk);
    EXPECT_EQ(static_cast<IAudioProcessor*>(obj)->canProcessSampleSize(kSample32), kResultTrue);
    // The call goes through the old pointer and then overwrites it. The reference behind the old
    // value is not lost, since the releases below go by the count and not by pointer.
    ASSERT_EQ(static_cast<IAudioProcessor*>(obj)->queryInterface(IEditController2::iid, &obj),
              kResultOk);
    EXPECT_EQ(static_cast<IEditController2*>(obj)->setKnobMode(kLinearMode), kResultTrue);
    EXPECT_EQ(effect->getKnobMode(), kLinearMode);
    // The two queries above bring the expected count from 8 to 10.
    expectedRefs += 2;

    // Every reference, through whichever face it was taken, counts on one counter.
    for (uint32 i = expectedRefs; i > 1; --i) {
        // Checked before each release, so a premature deletion is reported before the object is
        // touched again.
        EXPECT_FALSE(destroyed);
        // With 10 references this releases nine times through one face, though they were taken
        // through several, and the answers run from 9 down to 1.
        EXPECT_EQ(static_cast<IConnectionPoint*>(effect)->release(), i - 1);
    }
    EXPECT_FALSE(destroyed);
    // The last release returns 0 and has deleted the object by then, so nothing after this line
    // may use effect.
    EXPECT_EQ(static_cast<IEditController*>(effect)->release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(SingleComponentEffect, ReferencesFromSeveralThreadsAddUp) {
    bool destroyed = false;
    auto* effect = new TestEffect(&destroyed);
    // Hosts take and drop references on the audio and UI threads at once, each through its own
    // face of the object.
    FUnknown* faces[] = {static_cast<IComponent*>(effect), static_cast<IAudioProcessor*>(effect),
                         static_cast<IEditController*>(effect),
                         static_cast<IConnectionPoint*>(effect)};
    std::vector<std::thread> threads;
    for (FUnknown* face : faces) {
        // The face is captured by value, because the loop variable is gone by the time the thread
        // runs.
        threads.emplace_back([face] {
            // The test's own reference keeps the count at 1 or more, so no thread's release can
            // destroy the object. A counter that is not atomic could lose an update somewhere in
            // these 80000 pairs and end at a number other than 1.
            for (int i = 0; i < 20000; ++i) {
                face->addRef();
                face->release();
            }
        });
    }
    // The count is read only after all threads have ended; until then refsOf could return a
    // passing value.
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(refsOf(faces[0]), 1u);
    faces[3]->release();
    EXPECT_TRUE(destroyed);
}

TEST(SingleComponentEffect, UnknownInterfaceAnswersNoInterfaceAndNull) {
    auto* effect = new TestEffect;
    FUnknown* root = static_cast<IComponent*>(effect);
    // Real interface ids that belong to other objects in the kit, so the effect has to compare ids
    // and not merely reject malformed ones.
    const char* others[] = {IPlugView::iid, IMidiMapping::iid, IUnitInfo::iid, IPluginFactory::iid};
    for (const char* iid : others) {
        void* obj = effect;  // must be cleared
        EXPECT_EQ(root->queryInterface(iid, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
    void* obj = effect;
    // A null id counts as an unknown interface, while a null output pointer is an invalid argument
    // because there is nowhere to put the answer.
    EXPECT_EQ(root->queryInterface(nullptr, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(root->queryInterface(IComponent::iid, nullptr), kInvalidArgument);
    // None of the refused queries may have left a reference behind.
    EXPECT_EQ(refsOf(root), 1u);
    root->release();
}

class EffectBuses : public ::testing::Test {
protected:
    void SetUp() override {
        // Leaves out bus type and flags to test the defaults: a main bus, active by default. The
        // aux output and the event input pass theirs explicitly.
        effect->addAudioInput(u"Stereo In", SpeakerArr::kStereo);
        effect->addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
        effect->addAudioOutput(u"Aux", SpeakerArr::kMono, kAux, 0);
        effect->addEventInput(u"MIDI In", 16, kMain, 0);
        effect->addEventOutput(u"MIDI Out", 1);
    }
    // Runs even when an ASSERT ends the test early, so the effect is released either way. The cast
    // selects one of several release paths that lead to the same counter.
    void TearDown() override { static_cast<IComponent*>(effect)->release(); }

    // GoogleTest builds a new fixture for each test, so bus changes made in one do not reach the
    // next.
    TestEffect* effect = new TestEffect;
};

TEST_F(EffectBuses, CountsAndInfoPerMediaTypeAndDirection) {
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 2);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 1);
    // An unknown media type or direction counts as having no buses; counting has no error answer,
    // unlike getBusInfo.
    EXPECT_EQ(effect->getBusCount(2, kInput), 0);
    EXPECT_EQ(effect->getBusCount(kAudio, 2), 0);

    struct Case {
        MediaType type;
        BusDirection dir;
        int32 index;
        std::u16string name;
        int32 channels;
        BusType busType;
        uint32 flags;
    };
    const Case cases[] = {
        {kAudio, kInput, 0, u"Stereo In", 2, kMain, BusInfo::kDefaultActive},
        {kAudio, kOutput, 0, u"Stereo Out", 2, kMain, BusInfo::kDefaultActive},
        {kAudio, kOutput, 1, u"Aux", 1, kAux, 0},
        {kEvent, kInput, 0, u"MIDI In", 16, kMain, 0},
        {kEvent, kOutput, 0, u"MIDI Out", 1, kMain, BusInfo::kDefaultActive},
    };
    for (const Case& c : cases) {
        // Narrows each UTF-16 unit to a char for the trace text, which works because these names
        // are plain ASCII.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        BusInfo info;
        // Filled with a pattern instead of zeros, so a field that getBusInfo leaves unwritten, or
        // a name without its terminator, shows up in the comparisons.
        std::memset(&info, 0x55, sizeof info);
        ASSERT_EQ(effect->getBusInfo(c.type, c.dir, c.index, info), kResultTrue);
        EXPECT_EQ(info.mediaType, c.type);
        EXPECT_EQ(info.direction, c.dir);
        // For audio buses the number comes from the speaker arrangement, 2 for stereo and 1 for
        // mono; event buses report the channel count they were added with.
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(std::u16string(info.name), c.name);
        EXPECT_EQ(info.busType, c.busType);
        EXPECT_EQ(info.flags, c.flags);
    }
}

TEST_F(EffectBuses, BadTypeDirectionOrIndexIsAnInvalidArgument) {
    struct Case {
        MediaType type;
        BusDirection dir;
        int32 index;
    };
    // Covers both edges of an index: -1, and the first one past the end, such as output 2 where
    // the two buses are 0 and 1. The rest have an unknown type or direction next to a valid index.
    const Case cases[] = {{kAudio, kInput, -1}, {kAudio, kInput, 1}, {kAudio, kOutput, 2},
                          {kEvent, kInput, 1},  {2, kInput, 0},      {-1, kInput, 0},
                          {kAudio, 2, 0},       {kEvent, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.dir << "/" << c.index);
        BusInfo info{};
        EXPECT_EQ(effect->getBusInfo(c.type, c.dir, c.index, info), kInvalidArgument);
        EXPECT_EQ(effect->activateBus(c.type, c.dir, c.index, 1), kInvalidArgument);
    }
    // An arbitrary marker: a refused call must leave the caller's variable as it was.
    SpeakerArrangement arr = 77;
    EXPECT_EQ(effect->getBusArrangement(kInput, 1, arr), kInvalidArgument);
    EXPECT_EQ(effect->getBusArrangement(kOutput, -1, arr), kInvalidArgument);
    EXPECT_EQ(arr, 77u);
}

TEST_F(EffectBuses, ActivationIsKeptPerBus) {
    // The default-active flag only advises the host. A bus starts inactive until activateBus is
    // called, which the untouched main output at the end shows as well.
    EXPECT_FALSE(effect->getBus(kEvent, kInput, 0)->active);
    EXPECT_EQ(effect->activateBus(kEvent, kInput, 0, 1), kResultTrue);
    EXPECT_EQ(effect->activateBus(kAudio, kOutput, 1, 1), kResultTrue);
    EXPECT_EQ(effect->activateBus(kAudio, kOutput, 1, 0), kResultTrue);
    EXPECT_TRUE(effect->getBus(kEvent, kInput, 0)->active);
    EXPECT_FALSE(effect->getBus(kAudio, kOutput, 1)->active);
    EXPECT_FALSE(effect->getBus(kAudio, kOutput, 0)->active);
}

TEST_F(EffectBuses, ArrangementsAreTakenOnlyWhenEveryBusExists) {
    SpeakerArrangement ins[] = {SpeakerArr::kMono};
    SpeakerArrangement outs[] = {SpeakerArr::kMono, SpeakerArr::kStereo, SpeakerArr::kStereo};
    // Three outputs for two buses: refused, nothing changed.
    EXPECT_EQ(effect->setBusArrangements(ins, 1, outs, 3), kResultFalse);
    SpeakerArrangement arr = 0;
    ASSERT_EQ(effect->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);

    // Each array entry goes to the bus with the same index, so the main output becomes mono and
    // the aux output stereo, the reverse of how the fixture added them.
    EXPECT_EQ(effect->setBusArrangements(ins, 1, outs, 2), kResultTrue);
    ASSERT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    ASSERT_EQ(effect->getBusArrangement(kOutput, 1, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
    BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
    // The channel count follows the new arrangement, from 2 to 1, so bus info must not keep a
    // number computed when the bus was added.
    EXPECT_EQ(info.channelCount, 1);

    EXPECT_EQ(effect->setBusArrangements(ins, -1, outs, 0), kInvalidArgument);
    EXPECT_EQ(effect->setBusArrangements(nullptr, 1, outs, 0), kInvalidArgument);
    // Null arrays are accepted with counts of zero, since nothing is read; with a count of 1, as
    // above, null is an error.
    EXPECT_EQ(effect->setBusArrangements(nullptr, 0, nullptr, 0), kResultTrue);
}

TEST(SingleComponentEffect, LongBusNameIsCutAndTerminated) {
    auto* effect = new TestEffect;
    effect->addAudioInput(std::u16string(300, u'x'), SpeakerArr::kStereo);
    BusInfo info;
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(effect->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
    // The field holds 128 units, so 127 characters remain and the last unit is the terminator.
    // Without it, building this string would read past the name.
    EXPECT_EQ(std::u16string(info.name), std::u16string(127, u'x'));
    static_cast<IComponent*>(effect)->release();
}

TEST(SingleComponentEffect, TerminateGivesBackContextAndHandlerAndEmptiesTheBuses) {
    FakeHost host;
    FakeHandler first, second;
    auto* effect = new TestEffect;
    effect->addAudioOutput(u"Out", SpeakerArr::kStereo);
    effect->addEventInput(u"In");

    EXPECT_EQ(effect->initialize(&host), kResultOk);
    // The test's own reference plus the one the effect keeps.
    EXPECT_EQ(host.refs, 2);
    EXPECT_EQ(effect->getHostContext(), &host);
    // The effect is component and controller in one object, so a host may initialise it once
    // through each face. The second call is turned down and must not take another reference, since
    // a single terminate gives back only one.
    EXPECT_EQ(static_cast<IEditController*>(effect)->initialize(&host), kResultFalse);
    EXPECT_EQ(host.refs, 2);

    EXPECT_EQ(effect->setComponentHandler(&first), kResultTrue);
    // Setting the same handler again must not add up: the count below stays at 2.
    EXPECT_EQ(effect->setComponentHandler(&first), kResultTrue);
    EXPECT_EQ(first.refs, 2);
    // Replacing the handler gives the old one back and counts the new one.
    EXPECT_EQ(effect->setComponentHandler(&second), kResultTrue);
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(second.refs, 2);

    // Called through the controller face although initialize went through the effect itself; both
    // act on the same state.
    EXPECT_EQ(static_cast<IEditController*>(effect)->terminate(), kResultOk);
    EXPECT_EQ(host.refs, 1);
    EXPECT_EQ(second.refs, 1);
    EXPECT_EQ(effect->getHostContext(), nullptr);
    EXPECT_EQ(effect->getComponentHandler(), nullptr);
    // Terminate drops the buses, so an effect has to add them again each time it is initialised.
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(effect->performEdit(1, 0.5), kResultFalse);

    // Initialised again after terminate; a host that releases without terminating loses
    // nothing either.
    EXPECT_EQ(effect->initialize(&host), kResultOk);
    EXPECT_EQ(effect->setComponentHandler(&first), kResultTrue);
    EXPECT_EQ(host.refs, 2);
    // Here the destructor has to give back the context and the handler, because terminate was not
    // called.
    static_cast<IComponent*>(effect)->release();
    EXPECT_EQ(host.refs, 1);
    EXPECT_EQ(first.refs, 1);
}

TEST(SingleComponentEffect, EditsGoToTheHandlerWhenOneIsSet) {
    FakeHandler handler;
    auto* effect = new TestEffect;
    // Without a handler an edit is answered with kResultFalse and goes nowhere, so a view may
    // report edits before the host has connected.
    EXPECT_EQ(effect->beginEdit(3), kResultFalse);
    EXPECT_EQ(effect->performEdit(3, 0.25), kResultFalse);
    EXPECT_EQ(effect->endEdit(3), kResultFalse);

    effect->setComponentHandler(&handler);
    handler.answer = kResultOk;
    EXPECT_EQ(effect->beginEdit(3), kResultOk);
    EXPECT_EQ(effect->performEdit(3, 0.25), kResultOk);
    handler.answer = kInvalidArgument;  // the handler's own answer comes back
    EXPECT_EQ(effect->endEdit(3), kInvalidArgument);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 3", "perform 3 0.250000", "end 3"}));

    // Null is how a host takes its handler away: the reference goes back and edits are refused
    // again.
    effect->setComponentHandler(nullptr);
    EXPECT_EQ(handler.refs, 1);
    EXPECT_EQ(effect->beginEdit(3), kResultFalse);
    static_cast<IComponent*>(effect)->release();
}

TEST(SingleComponentEffect, DefaultAnswers) {
    auto* effect = new TestEffect;
    // Mode, sample size, largest block and sample rate, in the order of the record's fields.
    ProcessSetup setup{kOffline, kSample32, 512, 96000.0};
    EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
    EXPECT_EQ(effect->getProcessSetup().processMode, kOffline);
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 512);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 96000.0);

    EXPECT_EQ(effect->canProcessSampleSize(kSample32), kResultTrue);
    // Only 32-bit samples are accepted by default. An effect that can process doubles has to
    // override this, and an unknown size such as 7 is refused as well.
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(effect->canProcessSampleSize(7), kResultFalse);
    EXPECT_EQ(effect->setComponentState(nullptr), kNotImplemented);
    EXPECT_EQ(effect->openHelp(1), kResultFalse);
    EXPECT_EQ(effect->openAboutBox(0), kResultFalse);
    EXPECT_EQ(effect->setKnobMode(kRelativCircularMode), kResultTrue);
    EXPECT_EQ(effect->getKnobMode(), kRelativCircularMode);
    EXPECT_EQ(effect->getParameterCount(), 0);
    ParameterInfo info{};
    // With no parameters even index 0 is out of range.
    EXPECT_EQ(effect->getParameterInfo(0, info), kInvalidArgument);
    // Null tells the host that there is no editor; a plug-in with one overrides createView.
    EXPECT_EQ(effect->createView("editor"), nullptr);

    // Connections are accepted and messages ignored; the peer is not kept or counted.
    auto* peer = new TestEffect;
    EXPECT_EQ(effect->connect(peer), kResultOk);
    EXPECT_EQ(effect->notify(nullptr), kResultOk);
    EXPECT_EQ(effect->disconnect(peer), kResultOk);
    // Because the peer is not counted, two connected objects cannot keep each other alive.
    EXPECT_EQ(refsOf(static_cast<IConnectionPoint*>(peer)), 1u);
    static_cast<IComponent*>(peer)->release();
    static_cast<IComponent*>(effect)->release();
}

// ---- factory

bool factoryMadeDestroyed = false;
// Counts calls of makeEffect, and its address also serves as the context value the factory has to
// hand back.
int factoryCreates = 0;

// The factory calls this with the context given at registration. The new object comes back with
// its creation reference, which the caller must release.
FUnknown* makeEffect(void* context) {
    ++factoryCreates;
    EXPECT_EQ(context, &factoryCreates);
    // Returned through the audio processor face on purpose: the factory must query for the
    // interface it was asked for and not assume what this pointer is.
    return static_cast<IAudioProcessor*>(new TestEffect(&factoryMadeDestroyed));
}

// Gives registration something that is not null; no test here creates an instance of that class.
FUnknown* makeNothing(void*) {
    return nullptr;
}

constexpr TuidBytes kEffectCid = makeTuid(0x11111111, 0x22222222, 0x33333333, 0x44444444);
constexpr TuidBytes kOtherCid = makeTuid(0x55555555, 0x66666666, 0x77777777, 0x88888888);
constexpr TuidBytes kWideCid = makeTuid(0x99999999, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC);

PClassInfo2 effectInfo() {
    // Zeroed first, so the texts are terminated and the bytes after them are defined.
    PClassInfo2 info{};
    std::memcpy(info.cid, kEffectCid.data(), 16);
    info.cardinality = PClassInfo::kManyInstances;
    std::strcpy(info.category, kVstAudioEffectClass);
    std::strcpy(info.name, "Tobrac\xC3\xA9");  // UTF-8 é
    info.classFlags = kDistributable;
    std::strcpy(info.subCategories, "Instrument|Synth");
    std::strcpy(info.vendor, "Qv");
    std::strcpy(info.version, "1.0.0");
    std::strcpy(info.sdkVersion, "VST 3.7");
    return info;
}

class Factory : public ::testing::Test {
protected:
    void SetUp() override {
        // These globals outlive the fixture, so each test has to reset them or it would see the
        // previous one's results.
        factoryMadeDestroyed = false;
        factoryCreates = 0;
        PFactoryInfo info{};
        std::strcpy(info.vendor, "Qv");
        std::strcpy(info.url, "https://example.org");
        std::strcpy(info.email, "mail@example.org");
        info.flags = PFactoryInfo::kUnicode;
        // The factory starts with one reference, which TearDown releases. A test that gives the
        // factory up early has to leave another in its place.
        factory = new CPluginFactory(info);
        ASSERT_TRUE(factory->registerClass(effectInfo(), makeEffect, &factoryCreates));
    }
    void TearDown() override { factory->release(); }

    CPluginFactory* factory = nullptr;
};

TEST_F(Factory, DescribesItsClassesInEveryForm) {
    PFactoryInfo fi{};
    ASSERT_EQ(factory->getFactoryInfo(&fi), kResultOk);
    EXPECT_STREQ(fi.vendor, "Qv");
    EXPECT_EQ(fi.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(factory->countClasses(), 1);

    PClassInfo c1{};
    ASSERT_EQ(factory->getClassInfo(0, &c1), kResultOk);
    EXPECT_TRUE(tuidEqual(c1.cid, kEffectCid.data()));
    EXPECT_EQ(c1.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(c1.category, "Audio Module Class");
    EXPECT_STREQ(c1.name, "Tobrac\xC3\xA9");

    PClassInfo2 c2{};
    ASSERT_EQ(factory->getClassInfo2(0, &c2), kResultOk);
    EXPECT_EQ(c2.classFlags, kDistributable);
    EXPECT_STREQ(c2.subCategories, "Instrument|Synth");
    EXPECT_STREQ(c2.sdkVersion, "VST 3.7");

    PClassInfoW cw{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &cw), kResultOk);
    EXPECT_TRUE(tuidEqual(cw.cid, kEffectCid.data()));
    EXPECT_STREQ(cw.category, "Audio Module Class");
    // The class was registered in UTF-8 and is converted here: the two bytes C3 A9 become the
    // single unit 00E9. Copying byte by byte would give two wrong characters.
    EXPECT_EQ(std::u16string(cw.name), u"Tobrac\u00e9");
    EXPECT_EQ(std::u16string(cw.vendor), u"Qv");
    EXPECT_EQ(std::u16string(cw.version), u"1.0.0");
    EXPECT_STREQ(cw.subCategories, "Instrument|Synth");

    // With one class registered only index 0 is valid, so these are its two neighbours.
    for (int32 bad : {-1, 1}) {
        EXPECT_EQ(factory->getClassInfo(bad, &c1), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfo2(bad, &c2), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfoUnicode(bad, &cw), kInvalidArgument);
    }
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_F(Factory, WideRegistrationKeepsItsTextAndGivesUtf8) {
    PClassInfoW w{};
    std::memcpy(w.cid, kWideCid.data(), 16);
    w.cardinality = PClassInfo::kManyInstances;
    std::strcpy(w.category, kVstAudioEffectClass);
    // Takes two UTF-16 units, a surrogate pair, which must be joined before conversion. The result
    // is one four-byte UTF-8 sequence, not two of three bytes.
    const std::u16string name = u"Key \U0001D11E";  // a character outside the BMP
    // Copies no terminator; the zeroed record supplies it.
    std::copy(name.begin(), name.end(), w.name);
    // It has no UTF-8 form, so U+FFFD, the replacement character, is expected instead: the bytes
    // EF BF BD.
    w.vendor[0] = 0xD800;  // an unpaired surrogate
    ASSERT_TRUE(factory->registerClass(w, makeNothing));

    PClassInfo2 c2{};
    // Index 1, because the fixture already registered a class at 0.
    ASSERT_EQ(factory->getClassInfo2(1, &c2), kResultOk);
    EXPECT_STREQ(c2.name, "Key \xF0\x9D\x84\x9E");
    EXPECT_STREQ(c2.vendor, "\xEF\xBF\xBD");
    PClassInfoW back{};
    ASSERT_EQ(factory->getClassInfoUnicode(1, &back), kResultOk);
    // The wide text must come back as registered and not by way of the UTF-8 form.
    EXPECT_EQ(std::u16string(back.name), name);

    // A taken class id or a missing create function adds nothing.
    EXPECT_FALSE(factory->registerClass(w, makeNothing));
    // Ids are unique across both kinds of registration; this one was taken in SetUp.
    EXPECT_FALSE(factory->registerClass(effectInfo(), makeEffect));
    PClassInfo2 other = effectInfo();
    std::memcpy(other.cid, kOtherCid.data(), 16);
    EXPECT_FALSE(factory->registerClass(other, nullptr));
    EXPECT_EQ(factory->countClasses(), 2);
}

TEST_F(Factory, CreateInstanceAnswersTheAskedInterface) {
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(kEffectCid.data(), IEditController::iid, &obj), kResultOk);
    // The void pointer already holds the address of the asked interface, so it must be cast to
    // exactly that type. Another type would call through the wrong vtable.
    auto* controller = static_cast<IEditController*>(obj);
    EXPECT_EQ(controller->getParameterCount(), 0);
    // The creation reference is gone: the host's one reference is the only one.
    EXPECT_EQ(refsOf(controller), 1u);
    EXPECT_EQ(controller->release(), 0u);
    EXPECT_TRUE(factoryMadeDestroyed);

    factoryMadeDestroyed = false;
    // Starts non-null, so the check below proves that the factory cleared it.
    obj = factory;
    EXPECT_EQ(factory->createInstance(kEffectCid.data(), IPlugView::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_TRUE(factoryMadeDestroyed);  // the unwanted object does not leak

    // An id that was not registered fails without calling a create function.
    EXPECT_EQ(factory->createInstance(kOtherCid.data(), IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory->createInstance(nullptr, IComponent::iid, &obj), kInvalidArgument);
    EXPECT_EQ(factory->createInstance(kEffectCid.data(), nullptr, &obj), kInvalidArgument);
    EXPECT_EQ(factory->createInstance(kEffectCid.data(), IComponent::iid, nullptr),
              kInvalidArgument);
    // One call for the controller and one for the refused view interface. The unknown class and
    // the null arguments stopped earlier.
    EXPECT_EQ(factoryCreates, 2);
}

TEST_F(Factory, InterfacesAndHostContext) {
    for (const char* iid :
         {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid}) {
        void* obj = nullptr;
        ASSERT_EQ(factory->queryInterface(iid, &obj), kResultOk);
        // The four interfaces form one inheritance chain, so they share one address, unlike the
        // faces of the effect.
        EXPECT_EQ(obj, static_cast<IPluginFactory3*>(factory));
        // Drops the reference the query just took. The 1 that remains is the fixture's, which
        // shows that each query added exactly one.
        EXPECT_EQ(factory->release(), 1u);
    }
    void* obj = factory;
    EXPECT_EQ(factory->queryInterface(IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    FakeHost host, other;
    EXPECT_EQ(factory->setHostContext(&host), kResultOk);
    EXPECT_EQ(host.refs, 2);
    EXPECT_EQ(factory->getHostContext(), &host);
    // Replacing the context releases the previous host, as the effect does with its handler.
    EXPECT_EQ(factory->setHostContext(&other), kResultOk);
    EXPECT_EQ(host.refs, 1);
    // A release that is not the last must leave the context held.
    factory->addRef();
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(other.refs, 2);
    // The last release gives the context back.
    factory->release();
    // The object is gone; clearing the pointer keeps the stale address from being used before the
    // new factory is assigned.
    factory = nullptr;
    EXPECT_EQ(other.refs, 1);
    PFactoryInfo info{};
    factory = new CPluginFactory(info);  // for TearDown
}

// ---- views

class TestView : public CPluginView {
public:
    using CPluginView::CPluginView;
    // Count the hook calls, so the tests can tell a refused attach from an accepted one.
    int attachedCalls = 0, removedCalls = 0;

protected:
    void attachedToParent() override { ++attachedCalls; }
    void removedFromParent() override { ++removedCalls; }
};

class FakeFrame : public Counted<IPlugFrame> {
public:
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
};

TEST(CPluginView, OnlyX11EmbeddingIsSupported) {
    auto* view = new TestView;
    struct Case {
        FIDString type;
        tresult answer;
    };
    // The type is compared as exact text: the lower-case spelling is refused, and null is answered
    // instead of read.
    const Case cases[] = {{kPlatformTypeX11EmbedWindowID, kResultTrue},
                          {kPlatformTypeHWND, kResultFalse},
                          {kPlatformTypeNSView, kResultFalse},
                          {"x11embedwindowid", kResultFalse},
                          {nullptr, kResultFalse}};
    for (const Case& c : cases) {
        // A null C string must not be streamed into the trace, hence the replacement text.
        SCOPED_TRACE(c.type != nullptr ? c.type : "null");
        EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.answer);
        if (c.answer != kResultTrue) {
            // The window handle is a made-up number. A refused attach must not use it, remember it
            // or call the hook.
            EXPECT_EQ(view->attached(reinterpret_cast<void*>(0x1234), c.type), kResultFalse);
            EXPECT_FALSE(view->isAttached());
        }
    }
    EXPECT_EQ(view->attachedCalls, 0);
    view->release();
}

TEST(CPluginView, AttachKeepsParentAndTypeUntilRemoved) {
    // The size is handed to the constructor by pointer; a view made without one, as in the test
    // above, is allowed too.
    const ViewRect initial{0, 0, 828, 1184};
    auto* view = new TestView(&initial);
    FakeFrame frame;

    // The type text may be a host temporary; the view keeps its own copy.
    std::string type = kPlatformTypeX11EmbedWindowID;
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(0x4A00007), type.c_str()), kResultOk);
    // Changes the caller's string after the call. A view that had kept only the pointer could no
    // longer report the right type.
    type.assign("overwritten");
    EXPECT_EQ(view->getSystemWindow(), reinterpret_cast<void*>(0x4A00007));
    EXPECT_EQ(view->getPlatformType(), "X11EmbedWindowID");
    EXPECT_EQ(view->attachedCalls, 1);

    EXPECT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_EQ(view->getFrame(), &frame);
    EXPECT_EQ(frame.refs, 1);  // kept, not counted: the host owns its frame

    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    // Width is right minus left and height is bottom minus top, so a rectangle at the origin gives
    // its far corner.
    EXPECT_EQ(size.getWidth(), 828);
    EXPECT_EQ(size.getHeight(), 1184);
    ViewRect bigger{10, 20, 410, 320};
    // The whole rectangle is stored, position included, and not just its 400 by 300 size.
    EXPECT_EQ(view->onSize(&bigger), kResultOk);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.left, 10);
    EXPECT_EQ(size.bottom, 320);
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
    EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);

    // False tells the host that the view did not use the event, so the host may handle it itself.
    EXPECT_EQ(view->onWheel(1.0f), kResultFalse);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onFocus(1), kResultFalse);
    // Views have a fixed size by default, and a size constraint check is turned down as well.
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->checkSizeConstraint(&size), kResultFalse);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(view->getPlatformType(), "");
    // The hook runs once per removal, mirroring the single attach.
    EXPECT_EQ(view->removedCalls, 1);

    void* obj = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugView::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<IPlugView*>(view));
    // Gives back the reference from the query, leaving the creation reference for the final
    // release.
    EXPECT_EQ(view->release(), 1u);
    EXPECT_EQ(view->queryInterface(IPlugFrame::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    view->release();
}

TEST(EditorView, HoldsItsControllerForItsLife) {
    bool destroyed = false;
    auto* effect = new TestEffect(&destroyed);
    IEditController* controller = effect;
    // The view takes its own reference to the controller, which makes the count 2 just below.
    auto* view = new EditorView(controller);
    EXPECT_EQ(view->getController(), controller);
    EXPECT_EQ(refsOf(controller), 2u);
    // Only the view's reference is left now, so the controller has to survive until the view is
    // gone.
    controller->release();  // the host lets go of the controller first
    EXPECT_FALSE(destroyed);
    // The last release deletes the view, whose destruction releases the controller and so deletes
    // the effect too.
    view->release();
    EXPECT_TRUE(destroyed);
}

}  // namespace
