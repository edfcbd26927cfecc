#include "core/ProcessStores.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string released;
void releaseA() {
    released += "A";
}
void releaseB() {
    released += "B";
    // A store used while the others are released registers again for the next round.
    registerProcessStore(&releaseA);
}

}  // namespace

TEST(ProcessStores, ReleasesEachStoreOnceNewestFirstAndForgetsThem) {
    released.clear();
    releaseProcessStores();  // whatever other tests of this program made
    released.clear();

    registerProcessStore(&releaseA);
    registerProcessStore(&releaseB);
    registerProcessStore(&releaseA);  // kept once
    registerProcessStore(nullptr);
    releaseProcessStores();
    EXPECT_EQ(released, "BA");

    // Only what registered since (releaseB's own registration) goes in the next round.
    released.clear();
    releaseProcessStores();
    EXPECT_EQ(released, "A");
    released.clear();
    releaseProcessStores();
    EXPECT_EQ(released, "");
}
