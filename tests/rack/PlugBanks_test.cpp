#include "PlugTestSupport.h"
#include "device/Banks.h"
#include "rack/Plug.h"
#include "rack/RackBanks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tobrace;
using plugtest::PlugTest;

TEST_F(PlugTest, InstancesOfOneDeviceIdShareTheirBankListAndShowItsNames) {
    auto first = std::make_unique<Plug>(testsupport::FakeHost::callback);
    auto second = std::make_unique<Plug>(testsupport::FakeHost::callback);
    BankListPtr list = Banks::instance(kBankProduct).getList(0);
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->empty());
    Bank& factory = list->front();
    EXPECT_EQ(factory.number, 1);
    ASSERT_EQ(factory.sounds.size(), 128u);
    // With no bank file the factory bank is filled from the embedded factory dump.
    EXPECT_EQ(first->getProgramName(1, 0), "Sound 001");
    EXPECT_EQ(first->getProgramName(1, 127), "Sound 128");
    ASSERT_EQ(factory.performances.size(), 32u);
    EXPECT_EQ(factory.performances[31].name, "Perf 32");
    factory.sounds[3].name = "Warm Pad";
    // Bank 1 is a user bank: its names come from the shared list, for either instance.
    EXPECT_EQ(first->getProgramName(1, 3), "Warm Pad");
    EXPECT_EQ(second->getProgramName(1, 3), "Warm Pad");
    EXPECT_EQ(second->getProgramName(1, 500), "");
    second.reset();
    first.reset();
}

}  // namespace
