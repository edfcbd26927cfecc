// Every option menu of a device parameter in the keyboard editor: the choice reaches the host as a
// normalised value and comes back through the project's state.

#include <gtest/gtest.h>

#include "KeyboardEditorFixture.h"
#include "MenuChoiceSweep.h"

namespace pagestest {
namespace {

using KeyboardMenuChoices = MenuChoiceSweep<KeyboardEditorTest>;

TEST_F(KeyboardMenuChoices, EveryDeviceMenuKeepsTheChosenEntryThroughTheState) {
    sweep();
}

}  // namespace
}  // namespace pagestest
