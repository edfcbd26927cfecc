/*
 * Tests lookup of resources by name and type, and the millisecond tick count with its replaceable
 * clock. The resource tests query one table, first directly and then through the module-wide
 * pointer that setModuleResources installs. That pointer and the test clock are process-wide
 * state, so a test that sets one puts null back at its end. The last test ends a child process
 * while a thread still reads the clock.
 */
#include "platform/Clock.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

const platform::ResourceTable& platformTestResources();

namespace {

TEST(Resources, FindsByNameAndTypeWithoutRegardToCase) {
    const auto& table = platformTestResources();
    // The first element spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it convert to that type.
    for (auto [name, type] : {std::pair{"ui", "xml"}, {"UI", "XML"}, {"Ui", "xMl"}}) {
        const platform::ResourceView r = platform::findResource(table, name, type);
        ASSERT_TRUE(r.found) << name << "/" << type;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data), r.size),
                  "<?xml version=\"1.0\"?>\n<vstgui-ui-description/>\n");
    }
    const platform::ResourceView json = platform::findResource(table, "SAMPLE", "json");
    ASSERT_TRUE(json.found);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(json.data), json.size), "{\"answer\": 42}\n");
}

TEST(Resources, MissingResourceIsReportedAsMissing) {
    const auto& table = platformTestResources();
    struct Case {
        const char* name;
        const char* type;
    };
    // A null name or type is a plain miss, and a miss must also give null data and size 0.
    for (const Case c : {Case{"UI", "json"}, Case{"DEFAULTS", "json"}, Case{"UI.xml", "xml"},
                         Case{nullptr, "xml"}, Case{"UI", nullptr}}) {
        const platform::ResourceView r = platform::findResource(table, c.name, c.type);
        EXPECT_FALSE(r.found);
        EXPECT_EQ(r.data, nullptr);
        EXPECT_EQ(r.size, 0u);
    }
    // An empty resource also has size 0, so callers must tell a miss by found and not by size.
    const platform::ResourceView empty = platform::findResource(table, "empty", "bin");
    EXPECT_TRUE(empty.found);
    EXPECT_EQ(empty.size, 0u);
}

TEST(Resources, ModuleTableIsUsedOnceRegistered) {
    platform::setModuleResources(nullptr);
    EXPECT_FALSE(platform::findModuleResource("UI", "xml").found);
    platform::setModuleResources(&platformTestResources());
    EXPECT_TRUE(platform::findModuleResource("UI", "xml").found);
    platform::setModuleResources(nullptr);
}

TEST(Clock, TestClockReplacesTheSteadyClockUntilRemoved) {
    const std::uint64_t a = platform::tickCountMs();
    const std::uint64_t b = platform::tickCountMs();
    EXPECT_LE(a, b);
    platform::TestClock fake(5000);
    platform::setClockForTesting(&fake);
    EXPECT_EQ(platform::tickCountMs(), 5000u);
    fake.advance(10);
    EXPECT_EQ(platform::tickCountMs(), 5010u);
    platform::setClockForTesting(nullptr);
    // The real clock never runs backwards, so b, read before the swap, is a lower bound.
    EXPECT_GE(platform::tickCountMs(), b);
}

// Timer threads that are never joined (the instance timer's lives until the process ends) read
// the clock while the process exits and its static objects are destroyed.
TEST(ClockDeathTest, ReadingTheClockWhileTheProcessExitsIsSafe) {
    // The threadsafe style runs the test program anew for the child instead of going on from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> reading{false};
            std::thread reader([&reading] {
                for (;;) {
                    (void)platform::tickCountMs();
                    // Set after a completed read, so the exit below starts with the reader already
                    // in its loop.
                    reading.store(true);
                }
            });
            reader.detach();
            while (!reading.load()) std::this_thread::yield();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
