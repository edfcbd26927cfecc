#pragma once
// A device port that records what reaches it (any thread): install its writer with
// DevicePlug::setSysexPortWriter. A closed port refuses every message.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "device/DevicePlug.h"

namespace testsupport {

struct RecordingPort {
    std::atomic<bool> open{true};
    std::mutex lock;
    std::vector<std::vector<std::uint8_t>> written;  // guarded by lock

    DevicePlug::SysexPortWriter writer() {
        return [this](std::span<const std::uint8_t> bytes) {
            if (!open.load()) return false;
            std::lock_guard guard(lock);
            written.emplace_back(bytes.begin(), bytes.end());
            return true;
        };
    }
    std::size_t count() {
        std::lock_guard guard(lock);
        return written.size();
    }
    std::vector<std::vector<std::uint8_t>> take() {
        std::lock_guard guard(lock);
        return std::exchange(written, {});
    }
};

}  // namespace testsupport
