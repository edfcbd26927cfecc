#pragma once
// PNG output of a CDIB for screenshots, tests and developer tools.
//
// The channels are written as stored, red, green and blue from the pixel's bytes, without
// undoing any premultiplication. An image marked noAlpha is written as RGB, any other as RGBA.

#include <cstdint>
#include <string>
#include <vector>

class CDIB;

// The PNG file's bytes, or an empty vector for an image without pixels or a libpng failure.
std::vector<std::uint8_t> encodePng(const CDIB& image);

// Writes the image to path through a temporary file in the same folder that is renamed over the
// old file, so a reader never sees a half-written picture. False on any failure; the old file
// is then left as it was.
bool writePng(const CDIB& image, const std::string& path);
