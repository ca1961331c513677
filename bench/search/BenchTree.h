// A generated folder tree for the search benchmarks, removed at the end.
#pragma once

#include <string>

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
