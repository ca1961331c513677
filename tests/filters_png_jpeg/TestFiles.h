// Files of a test in a folder of its own, removed with the test program's run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A path in this process's scratch folder.
std::string TempPath(const std::string &name);
void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);
std::vector<std::uint8_t> ReadBytes(const std::string &path);
