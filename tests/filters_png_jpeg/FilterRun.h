// Runs one of our filters on bytes in a scratch file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zul/core/GFilter.h"

// Writes bytes to a scratch file named name, opens filter on it and reads it
// into surface.
bool ReadThrough(GFilter &filter, const std::vector<std::uint8_t> &bytes, GSurface &surface,
                 const std::string &name = "in.img");
// Writes surface through filter into the scratch file name; returns its bytes
// (empty when the filter reported failure).
std::vector<std::uint8_t> WriteThrough(GFilter &filter, GSurface &surface, const std::string &name = "out.img");
