/*
 * Runs a test program as a child process with its output in a log file, then judges it by its exit
 * code and by the summary that GoogleTest prints.
 */
#include "ChildRun.h"

#include <cstdio>
#include <fstream>
#include <limits.h>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/ChildProcess.h"

std::string ThisProgram()
{
    char path[PATH_MAX];
    // readlink() writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

std::string ExpectChildPasses(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                       const std::string &tag)
{
    // The tag and the process id keep runs at the same time from sharing a log.
    const std::string log =
        std::string(TARVEL_BINARY_DIR) + "/magnifier-" + tag + "-" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    ChildProcess child;
    EXPECT_TRUE(child.Start(argv, env, log));
    const int code = child.Wait(120000);
    std::ifstream in(log);
    std::stringstream output;
    output << in.rdbuf();
    std::remove(log.c_str());
    EXPECT_EQ(code, 0) << output.str();
    // Checked before the pass line, because a skipped test ends with code 0 but is not counted as
    // passed.
    if (output.str().find("[  SKIPPED ] 1 test") != std::string::npos)
        return output.str();
    EXPECT_NE(output.str().find("[  PASSED  ] 1 test"), std::string::npos) << output.str();
    return {};
}
