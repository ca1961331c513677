// A generated folder tree for the search benchmarks, removed at the end.
#pragma once

#include <string>
#include <vector>

class BenchTree
{
public:
    // folders folders in groups of 100 (two levels), files files spread over them.
    BenchTree(int folders, int files);
    ~BenchTree();
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// Milliseconds of a monotonic clock.
double NowMs();

// Runs a program (found on PATH) with its output thrown away and returns how
// long it took in milliseconds; -1 when it could not start or failed.
double TimeProgram(std::vector<std::string> args);
