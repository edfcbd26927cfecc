#pragma once
// An object in static storage that is made on first use and never destroyed: it stays usable
// while the process exits (a timer pass may still run then), and because it lives in the
// module's own static storage rather than on the heap, a plug-in module holding it can be
// unloaded without leaving memory behind.

#include <utility>

template <typename T>
union NeverDestroyed {
    template <typename... Args>
    explicit NeverDestroyed(Args&&... args) : value(std::forward<Args>(args)...) {}
    ~NeverDestroyed() {}
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T value;
};
