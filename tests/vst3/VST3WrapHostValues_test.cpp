// What a host reads of a parameter is what it gets back. After any value a host sends, through a
// process call or setParamNormalized, getParamNormalized answers what a state saved then and
// loaded into a new instance gives, for values off the device's steps too; the defaults a host
// is told are the values a new instance holds; and states written by the versions before read
// back as they did.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProductWrapSupport.h"
#include "platform/Resources.h"

const platform::ResourceTable& vst3TestResources();

namespace {

using namespace wraptest;

const ProductDescription* const kProducts[] = {&kScratchRack, &kScratchKeyboard};

// A product's component as a host drives it: initialised, with a component handler (which takes
// the edits the model makes of its own accord) and processing.
class HostedProduct : public ProductWrap {
public:
    explicit HostedProduct(const ProductDescription& product) : ProductWrap(product) {
        EXPECT_EQ(wrap->setComponentHandler(&handler), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        EXPECT_EQ(wrap->setupProcessing(setup), kResultOk);
        EXPECT_EQ(wrap->setProcessing(true), kResultOk);
    }
    ~HostedProduct() { wrap->setComponentHandler(nullptr); }

    // One process call carrying these values, each as the single point of its queue.
    void process(const std::vector<std::pair<ParamID, double>>& values) {
        ParameterChanges changes;
        for (const auto& [id, value] : values)
            changes.queues.emplace_back(id, std::vector<std::pair<int32, double>>{{0, value}});
        AudioBlock block(2, 64);
        block.data.inputParameterChanges = &changes;
        EXPECT_EQ(wrap->process(block.data), kResultOk);
        handler.take();
    }

    int32 count() const { return wrap->getPlug()->getNumParams(); }

    RecordingHandler handler;
};

std::vector<double> hostValues(VST3Wrap* wrap) {
    std::vector<double> values;
    for (VstInt32 id = 0; id < wrap->getPlug()->getNumParams(); ++id)
        values.push_back(wrap->getParamNormalized(static_cast<ParamID>(id)));
    return values;
}

// What the host reads of every parameter after the state is saved and loaded into a new
// instance.
std::vector<double> hostValuesAfterReload(VST3Wrap* wrap, const ProductDescription& product) {
    MemoryStream saved;
    EXPECT_EQ(wrap->getState(&saved), kResultOk);
    ProductWrap fresh(product);
    MemoryStream load(saved.data);
    EXPECT_EQ(fresh.wrap->setState(&load), kResultOk);
    return hostValues(fresh.wrap);
}

std::string parameterName(VST3Wrap* wrap, VstInt32 id) {
    char name[128] = {};
    wrap->getPlug()->getParameterName(id, name, sizeof name);
    return name;
}

// The parameters whose two values differ, the first few with both values.
std::string differences(VST3Wrap* wrap, const std::vector<double>& expected,
                        const std::vector<double>& actual) {
    std::ostringstream out;
    out.precision(17);
    int count = 0;
    for (std::size_t id = 0; id < expected.size() && id < actual.size(); ++id) {
        if (expected[id] == actual[id]) continue;
        if (++count <= 12)
            out << id << " " << parameterName(wrap, static_cast<VstInt32>(id)) << ": "
                << expected[id] << " -> " << actual[id] << "\n";
    }
    if (count > 12) out << "... " << count << " parameters in all\n";
    return out.str();
}

// A host value of parameter `id` on none of its steps; each round picks another one. A value
// of a parameter without steps is no float either, so it is on no step of the device.
double offStepValue(VST3Wrap* wrap, VstInt32 id, int round) {
    ParameterInfo info{};
    EXPECT_EQ(wrap->getParameterInfo(id, info), kResultOk);
    const std::uint32_t pick = (static_cast<std::uint32_t>(id) * 2654435761u +
                                static_cast<std::uint32_t>(round) * 40503u) >>
                               8;
    const double fraction = 0.3 + 0.25 * (round % 3);
    if (info.stepCount > 0)
        return (static_cast<double>(pick % static_cast<std::uint32_t>(info.stepCount)) + fraction) /
               info.stepCount;
    return (static_cast<double>(pick % 9973u) + fraction) / 9973.3;
}

// Every parameter of both products, off its steps, all in one process call: the host reads back
// what a reload of the state gives.
TEST(VST3WrapHostValues, ValuesSentInOneProcessCallReadBackAsAStateReloadGivesThem) {
    for (const ProductDescription* product : kProducts) {
        for (const int round : {0, 1, 2}) {
            SCOPED_TRACE(std::string(product->name) + ", round " + std::to_string(round));
            HostedProduct host(*product);
            std::vector<std::pair<ParamID, double>> sent;
            for (VstInt32 id = 0; id < host.count(); ++id)
                sent.emplace_back(static_cast<ParamID>(id), offStepValue(host.wrap, id, round));
            host.process(sent);
            const std::vector<double> read = hostValues(host.wrap);
            EXPECT_EQ(differences(host.wrap, read, hostValuesAfterReload(host.wrap, *product)), "");
        }
    }
}

// Every parameter of both products, one at a time as a host moves a control: its value told
// through setParamNormalized, then sent in the next process call. What the host reads after the
// first is what it reads after the second, the device's step holds the plain value the host
// shows for the value it sent, and at the end everything reads back as a state reload gives it.
TEST(VST3WrapHostValues, ValuesSetOneByOneReadBackAsTheModelAndAStateReloadGiveThem) {
    for (const ProductDescription* product : kProducts) {
        SCOPED_TRACE(product->name);
        HostedProduct host(*product);
        PlugBase& plug = *host.wrap->getPlug();
        std::string told, shown;
        for (VstInt32 id = 0; id < host.count(); ++id) {
            const auto pid = static_cast<ParamID>(id);
            const double value = offStepValue(host.wrap, id, 1);
            ASSERT_EQ(host.wrap->setParamNormalized(pid, value), kResultOk);
            const double afterTold = host.wrap->getParamNormalized(pid);
            host.process({{pid, value}});
            const double afterSent = host.wrap->getParamNormalized(pid);
            if (afterTold != afterSent)
                told += std::to_string(id) + " " + parameterName(host.wrap, id) + ": " +
                        std::to_string(afterTold) + " -> " + std::to_string(afterSent) + "\n";
            ParameterInfo info{};
            ASSERT_EQ(host.wrap->getParameterInfo(id, info), kResultOk);
            if (info.stepCount > 0 && plug.normalizedToPlain(id, plug.getParameter(id)) !=
                                          host.wrap->normalizedParamToPlain(pid, value))
                shown += std::to_string(id) + " " + parameterName(host.wrap, id) + "\n";
        }
        EXPECT_EQ(told, "");
        EXPECT_EQ(shown, "");
        const std::vector<double> read = hostValues(host.wrap);
        EXPECT_EQ(differences(host.wrap, read, hostValuesAfterReload(host.wrap, *product)), "");
    }
}

// The host reads the model's value back, not its own: a generic insert-effect parameter and a
// destination range end keep what the device holds, an integer parameter its step.
TEST(VST3WrapHostValues, TheHostReadsTheDevicesValueOfWhatItSent) {
    struct Case {
        const ProductDescription* product;
        ParamID id;
        double sent;
    };
    const Case cases[] = {
        {&kScratchRack, tobrace::kFXInsertFXParam1, 0.31},
        {&kScratchRack, tobrace::kFXInsertFXParam1 + 1, 0.38},
        {&kScratchRack, tobrace::kFXModDestMax, 0.25},
        {&kScratchRack, tobrace::kFXInsertFXAlgo, 0.5 / 39},
        {&kScratchKeyboard, parlune::kDrumKitFinderCat, 12.4 / 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product->name) + " " + std::to_string(c.id));
        HostedProduct host(*c.product);
        PlugBase& plug = *host.wrap->getPlug();
        host.wrap->setParamNormalized(c.id, c.sent);
        const double told = host.wrap->getParamNormalized(c.id);
        host.process({{c.id, c.sent}});
        const double held =
            plug.convertIntegerRange(static_cast<VstInt32>(c.id), plug.getParameter(c.id), true);
        EXPECT_NE(held, c.sent);
        EXPECT_EQ(told, held);
        EXPECT_EQ(host.wrap->getParamNormalized(c.id), held);
    }
}

// ---- Defaults ------------------------------------------------------------------------------

// The default a host is told, snapped to the host's grid when the parameter has steps.
double reportedDefault(VST3Wrap* wrap, VstInt32 id) {
    ParameterInfo info{};
    EXPECT_EQ(wrap->getParameterInfo(id, info), kResultOk);
    if (info.stepCount <= 0) return info.defaultNormalizedValue;
    return std::round(info.defaultNormalizedValue * info.stepCount) / info.stepCount;
}

// For every parameter of both products the default is what a new instance holds (the generic
// insert-effect parameters start at their algorithm's values), and a host that resets every
// parameter of an edited instance to its default gets a new instance's values.
TEST(VST3WrapHostValues, ReportedDefaultsAreANewInstancesValues) {
    for (const ProductDescription* product : kProducts) {
        SCOPED_TRACE(product->name);
        HostedProduct fresh(*product);
        PlugBase& plug = *fresh.wrap->getPlug();
        std::string wrong;
        std::vector<std::pair<ParamID, double>> resets;
        for (VstInt32 id = 0; id < fresh.count(); ++id) {
            const double reset = reportedDefault(fresh.wrap, id);
            resets.emplace_back(static_cast<ParamID>(id), reset);
            const float fromReset = plug.normalizedToPlain(
                id, plug.convertIntegerRange(id, static_cast<float>(reset), false));
            if (fromReset != plug.getParameterPlain(id) ||
                plug.getParameterDefault(id) != plug.getParameter(id))
                wrong += std::to_string(id) + " " + parameterName(fresh.wrap, id) + "\n";
        }
        EXPECT_EQ(wrong, "");

        HostedProduct edited(*product);
        std::vector<std::pair<ParamID, double>> edits;
        for (VstInt32 id = 0; id < edited.count(); ++id)
            edits.emplace_back(static_cast<ParamID>(id), offStepValue(edited.wrap, id, 2));
        edited.process(edits);
        edited.process(resets);
        EXPECT_EQ(differences(edited.wrap, hostValues(fresh.wrap), hostValues(edited.wrap)), "");
        std::string model;
        for (VstInt32 id = 0; id < edited.count(); ++id)
            if (edited.wrap->getPlug()->getParameter(id) != plug.getParameter(id))
                model += std::to_string(id) + " " + parameterName(edited.wrap, id) + "\n";
        EXPECT_EQ(model, "");
    }
}

// ---- States written before -------------------------------------------------------------------
//
// The fixtures were written by the version before the reported defaults followed a new
// instance's values: a new instance's state and an edited one (a quarter of the parameters
// moved; every twentieth and a few generic insert-effect parameters at their table defaults,
// which the state leaves out; the keyboard's kit category at 38, also left out), each with
// every parameter's value (the plug-in's normalised value and the host's) after that version
// loaded it into a new instance.

struct FixtureValue {
    float plug;
    double host;
};

std::vector<FixtureValue> fixtureValues(const std::string& name) {
    const platform::ResourceView view =
        platform::findResource(vst3TestResources(), name.c_str(), "values");
    EXPECT_TRUE(view.found) << name;
    std::istringstream in(std::string(reinterpret_cast<const char*>(view.data), view.size));
    std::vector<FixtureValue> values;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::size_t id = 0;
        std::string plug, host;
        fields >> id >> plug >> host;
        EXPECT_EQ(id, values.size());
        values.push_back({std::strtof(plug.c_str(), nullptr), std::strtod(host.c_str(), nullptr)});
    }
    return values;
}

TEST(VST3WrapHostValues, StatesWrittenBeforeReadBackAsTheyDid) {
    const std::pair<const ProductDescription*, const char*> fixtures[] = {
        {&kScratchRack, "tobrace-fresh"},
        {&kScratchRack, "tobrace-edited"},
        {&kScratchKeyboard, "parlune-fresh"},
        {&kScratchKeyboard, "parlune-edited"},
    };
    for (const auto& [product, name] : fixtures) {
        SCOPED_TRACE(name);
        const platform::ResourceView state =
            platform::findResource(vst3TestResources(), name, "json");
        ASSERT_TRUE(state.found);
        const std::vector<FixtureValue> expected = fixtureValues(name);
        ProductWrap loaded(*product);
        MemoryStream load(std::string(reinterpret_cast<const char*>(state.data), state.size));
        ASSERT_EQ(loaded.wrap->setState(&load), kResultOk);
        PlugBase& plug = *loaded.wrap->getPlug();
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(plug.getNumParams()));
        std::string wrong;
        for (VstInt32 id = 0; id < plug.getNumParams(); ++id) {
            const FixtureValue& value = expected[static_cast<std::size_t>(id)];
            if (plug.getParameter(id) != value.plug ||
                loaded.wrap->getParamNormalized(static_cast<ParamID>(id)) != value.host)
                wrong += std::to_string(id) + " " + parameterName(loaded.wrap, id) + "\n";
        }
        EXPECT_EQ(wrong, "");
    }
}

}  // namespace
