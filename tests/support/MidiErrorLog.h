#pragma once
// What a port layer's error callback was told, from whichever thread.

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/MidiPorts.h"

namespace testsupport {

class MidiErrorLog {
public:
    using Error = std::pair<platform::MidiErrorType, std::string>;

    // The port's error callback, with the log as its user data.
    static void record(platform::MidiErrorType type, const std::string& text, void* log) {
        auto* self = static_cast<MidiErrorLog*>(log);
        std::lock_guard<std::mutex> hold(self->lock_);
        self->errors_.emplace_back(type, text);
    }
    std::vector<Error> take() {
        std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(errors_, {});
    }
    // The errors, less RtMidi's warnings about an index that left the list between a count and a
    // name: other tests add and remove ports all the time.
    std::vector<Error> takeAllButListWarnings() {
        auto errors = take();
        std::erase_if(errors, [](const Error& e) {
            return e.first == platform::MidiErrorType::Warning &&
                   e.second.find("'portNumber' argument") != std::string::npos;
        });
        return errors;
    }

private:
    std::mutex lock_;
    std::vector<Error> errors_;
};

}  // namespace testsupport
