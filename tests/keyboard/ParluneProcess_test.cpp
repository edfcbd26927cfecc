// The keyboard model in a process: beside the rack's model, and under edits from several
// threads while the SysEx pump takes what they marked.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "ParluneTestSupport.h"
#include "rack/Plug.h"

const platform::ResourceTable& tobraceResources();

namespace {

using namespace parlune;
using plugtest::ParlunePlugTest;

std::unique_ptr<tobrace::Plug> makeRackPlug() {
    platform::setModuleResources(&tobraceResources());
    auto plug = std::make_unique<tobrace::Plug>(testsupport::FakeHost::callback);
    platform::setModuleResources(&parluneResources());
    return plug;
}

TEST_F(ParlunePlugTest, EachProductResolvesItsOwnNamesBesideTheOther) {
    // The rack registers first: its names come first in the process-wide registry.
    auto rack = makeRackPlug();
    auto keyboard = makePlug();
    EXPECT_EQ(rack->paramNames().idForName("kSysClockSource"), 5);
    EXPECT_EQ(keyboard->paramNames().idForName("kSysClockSource"), 4);
    EXPECT_STREQ(keyboard->paramNames().nameForId(4), "kSysClockSource");
    EXPECT_STREQ(keyboard->paramNames().nameForId(kKIFXAlgo1Param1), "kKIFXAlgo1Param1");

    // A keyboard state keeps the keyboard's ids.
    setPlain(*keyboard, kSysClockSource, 1);
    void* data = nullptr;
    const VstInt32 size = keyboard->getChunk(&data, false);
    ASSERT_GT(size, 0);
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    auto restored = makePlug();
    ASSERT_EQ(restored->setChunk(const_cast<char*>(chunk.data()), size, false), size);
    EXPECT_EQ(restored->getParameterPlain(kSysClockSource), 1.0f);
    EXPECT_EQ(restored->getParameterPlain(kSysWriteProtect),
              keyboard->getParameterPlain(kSysWriteProtect));
}

// Setters on several threads, each on its own layer, while the pump takes dirty bits: every
// edit that changed a value is taken at least once, and nothing that was not edited.
TEST_F(ParlunePlugTest, EditsFromSeveralThreadsAreAllTakenByThePump) {
    auto plug = makePlug();
    takeDirty(*plug);
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    const std::int32_t columns[] = {kLayer1Vol, kLayer1Pan, kLayer1Env3AtkTime};

    std::atomic<int> running{kThreads};
    std::set<std::int32_t> taken;
    std::thread pump([&] {
        std::int32_t from = 0;
        while (running.load() > 0) {
            const std::int32_t id = plug->takeNextDirtyParam(from);
            if (id < 0) {
                std::this_thread::yield();
                continue;
            }
            taken.insert(id);
            from = id + 1;
        }
    });
    std::vector<std::thread> setters;
    for (int t = 0; t < kThreads; ++t)
        setters.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (const std::int32_t column : columns)
                    plug->setParameter(kLayerParams.idOf(t, kLayerParams.columnOf(column)),
                                       (round % 2) ? 0.9f : 0.1f);
            --running;
        });
    for (std::thread& setter : setters) setter.join();
    pump.join();
    for (std::int32_t id = plug->takeNextDirtyParam(0); id >= 0; id = plug->takeNextDirtyParam(id))
        taken.insert(id);

    std::set<std::int32_t> edited;
    for (int t = 0; t < kThreads; ++t)
        for (const std::int32_t column : columns)
            edited.insert(kLayerParams.idOf(t, kLayerParams.columnOf(column)));
    EXPECT_EQ(taken, edited);
}

}  // namespace
