// Tests that need a display of their own run this program again on it; the
// first process checks that the second passed its one test.
#pragma once

#include <string>
#include <vector>

// This test program's path.
std::string ThisProgram();
// Runs argv with env added, gives it two minutes, and checks that it ended
// well and passed one test; its output goes into the failure message. When
// the child skipped its test instead, returns its output (else "").
std::string ExpectChildPasses(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                       const std::string &tag);
