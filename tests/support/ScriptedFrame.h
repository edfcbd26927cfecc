#pragma once
// A frame in a window of the scripted window system, which records the pointer's reads, warps
// and shapes and lets the test set where the pointer is.

#include <gtest/gtest.h>

#include <memory>

#include "kit/gui/CFrame.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"

namespace testsupport {

// Makes the scripted window system the process's (connection: the connection it opens, set when
// the frame opens it) and opens a frame of `size` in one of its windows. The caller deletes the
// frame, then calls platform::setConnectionFactory(nullptr).
inline std::unique_ptr<CFrame> openScriptedFrame(const CRect& size,
                                                 platform::ScriptedConnection*& connection) {
    platform::setConnectionFactory([&connection] {
        auto c = std::make_unique<platform::ScriptedConnection>();
        connection = c.get();
        return std::unique_ptr<platform::WindowConnection>(std::move(c));
    });
    platform::WindowParent parent;
    return std::make_unique<CFrame>(size, &parent, nullptr);
}

// A fixture with such a frame open for each test (of `size`, 200 x 100 unless a subclass gives
// another), the connection, and the frame's window record. A subclass's SetUp calls this one
// first and then adds its views.
class ScriptedFrameTest : public ::testing::Test {
protected:
    explicit ScriptedFrameTest(const CRect& size = CRect(0, 0, 200, 100)) : size_(size) {}
    void SetUp() override {
        frame = openScriptedFrame(size_, connection);
        ASSERT_TRUE(frame->isOpen());
    }
    void TearDown() override {
        frame.reset();
        platform::setConnectionFactory(nullptr);
    }
    const platform::ScriptedWindowRecord& window() const { return *connection->windows().front(); }

    platform::ScriptedConnection* connection = nullptr;
    std::unique_ptr<CFrame> frame;

private:
    CRect size_;
};

}  // namespace testsupport
