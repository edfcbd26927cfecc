// Every option menu of a device parameter in the rack editor: the choice reaches the host as a
// normalised value and comes back through the project's state.

#include <gtest/gtest.h>

#include "MenuChoiceSweep.h"
#include "RackEditorFixture.h"

namespace pagestest {
namespace {

using RackMenuChoices = MenuChoiceSweep<RackEditorTest>;

TEST_F(RackMenuChoices, EveryDeviceMenuKeepsTheChosenEntryThroughTheState) {
    sweep();
}

}  // namespace
}  // namespace pagestest
