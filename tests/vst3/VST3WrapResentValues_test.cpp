// Hosts send a plug-in's parameter values back to it: Ardour, loading a session, sends every
// control's saved value through the process call. A value that is what the plug-in holds already
// must leave the plug-in alone: the plug-in may keep a value in a form of its own (a normalised
// value between two steps of an integer parameter), and setting it again in the canonical form
// would change its saved state and send the device a message for nothing.

#include <gtest/gtest.h>

#include <thread>

#include "WrapTestSupport.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace wraptest;

namespace {

// One process call carrying a single point for `id`.
void processOneChange(WrapHandle& wrap, ParamID id, double value) {
    AudioBlock block;
    ParameterChanges changes;
    changes.queues.emplace_back(id, std::vector<std::pair<int32, double>>{{0, value}});
    block.data.inputParameterChanges = &changes;
    wrap->process(block.data);
}

TEST(VST3WrapResentValues, ValueThePlugHoldsAlreadyIsNotSetAgain) {
    struct Case {
        const char* what;
        VstInt32 id;
        float held;  // the plug-in's normalised value
    };
    const Case cases[] = {
        // Plain 0 of -50..49; the canonical normalised value of plain 0 is 0.5.
        {"integer between steps", kTranspose, 0.503f},
        {"integer on its step", kTranspose, 0.5f},
        {"linear", kLevel, 0.3f},
        {"two-state", kSwitch, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WrapHandle wrap;
        wrap.plug->setParameter(c.id, c.held);
        wrap.plug->takeParameterCalls();
        const auto id = static_cast<ParamID>(c.id);
        // What a host keeping plain values sends back: the plug-in's plain value.
        const double sent =
            wrap->plainParamToNormalized(id, wrap.plug->normalizedToPlain(c.id, c.held));

        processOneChange(wrap, id, sent);
        EXPECT_TRUE(wrap.plug->takeParameterCalls().empty());
        EXPECT_EQ(wrap.plug->getParameter(c.id), c.held);
        EXPECT_DOUBLE_EQ(wrap->getParamNormalized(id), sent);
    }
}

TEST(VST3WrapResentValues, NewValueStillReachesThePlug) {
    WrapHandle wrap;
    wrap.plug->setParameter(kTranspose, 0.503f);
    wrap.plug->takeParameterCalls();
    const double sent = wrap->plainParamToNormalized(kTranspose, 7.0);

    processOneChange(wrap, kTranspose, sent);
    const auto calls = wrap.plug->takeParameterCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, kTranspose);
    EXPECT_FLOAT_EQ(wrap.plug->normalizedToPlain(kTranspose, wrap.plug->getParameter(kTranspose)),
                    7.0f);
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(kTranspose), sent);
}

}  // namespace
