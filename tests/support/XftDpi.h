#pragma once
// The display's resource database for the length of a test: Xft.dpi set (or removed), the old
// text put back at the end. The GL view reads it from a connection of its own when it starts.
// Xlib stays out of this header (its macros break the kit's headers).

#include <optional>
#include <string>

namespace xtest {

class XftDpi {
public:
    explicit XftDpi(std::optional<int> dpi);
    ~XftDpi();
    XftDpi(const XftDpi&) = delete;
    XftDpi& operator=(const XftDpi&) = delete;

private:
    void set(const std::string& text);
    void* display_;
    std::optional<std::string> old_;
};

}  // namespace xtest
