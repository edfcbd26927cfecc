// The rack's table description against the rack's own parameter identifiers: the strides, key
// layout and bounds the tables compute ids with must land on the parameters they name.

#include "tables/TableProduct.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rack/RackParams.h"

namespace {

std::string identifier(std::int32_t id) {
    // The lookup gives null for an id without a name, and a std::string must not be built from
    // null.
    const char* name = tobrace::rackParamIdentifier(id);
    return name ? name : "(none)";
}

TEST(RackTableProduct, ComputedIdsNameTheParametersOfTheLastRowAndKey) {
    const TableProduct& p = tobrace::tableProduct();
    struct Case {
        std::int32_t id;
        const char* name;
    };
    // Ids are the first id plus row times stride, so checking the last row as well as the first
    // exposes a wrong stride: one off in drumKeyStride would shift key 64 by 63 ids. The id after
    // lastDeviceParam must have no name, which shows that the bound is exact.
    const Case cases[] = {
        {p.drumKeyParam(0, 0), "kDrumKey1Bank"},
        {p.drumKeyParam(0, p.drumKeyStride - 1), "kDrumKey1FXBus"},
        {p.drumKeyParam(p.drumKeyCount - 1, 0), "kDrumKey64Bank"},
        {p.drumKeyParam(p.drumKeyCount - 1, p.drumKeyStride - 1), "kDrumKey64FXBus"},
        {tobrace::kPart1Enable + (p.partCount - 1) * p.partStride, "kPart16Enable"},
        {tobrace::kLayer1LFOTimebase + (p.layerCount - 1) * p.layerStride, "kLayer16LFOTimebase"},
        {p.midiEnableFirstParam, "kPart1ProgRcv"},
        {p.midiEnableFirstParam + p.midiEnableRows - 1, "kPart1Ctrl4Rcv"},
        {p.lastDeviceParam, "kKeyboardChan"},
        {p.lastDeviceParam + 1, "(none)"},
        {p.keyboardChannelParam, "kKeyboardChan"},
        {p.stakChannelParam, "kSysStakChan"},
        {p.perfProgReceiveParam, "kSysPerfProgRcv"},
    };
    for (const Case& c : cases) EXPECT_EQ(identifier(c.id), c.name) << "id " << c.id;
    EXPECT_EQ(p.drumKeyStride, 6);
    // Part 16 thus lies 15 x 50 = 750 ids behind part 1.
    EXPECT_EQ(p.partStride, 50);
    EXPECT_EQ(p.layerStride, 112);
}

TEST(RackTableProduct, InsertMenuNamesTheRamBankThenTheCardBanks) {
    const TableProduct& p = tobrace::tableProduct();
    struct Case {
        std::int32_t entry;
        std::int32_t bank;
        const char* name;
    };
    // Entry 0 is bank 1; from entry 1 on the bank number is entry + 95, so entry 5 is 100 and
    // entry 32 is 127.
    const Case cases[] = {
        {0, 1, "RAM001"}, {1, 96, "CRD096"}, {5, 100, "CRD100"}, {32, 127, "CRD127"}};
    for (const Case& c : cases) {
        EXPECT_EQ(p.bankNumberOfEntry(c.entry), c.bank) << c.entry;
        EXPECT_EQ(p.bankEntryName(c.entry), c.name) << c.entry;
    }
    // One entry per bank number the device has: 1 and 96 .. 127.
    EXPECT_EQ(p.bankNumberOfEntry(p.bankRows - 1), 127);
}

}  // namespace
