// Feeds every file below the given folders to the fuzz entry once, so CTest
// keeps the corpus and every kept crash file passing. Names the slowest file:
// in a release build, what no input may take long over.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv)
{
    int files = 0;
    double slowestMs = 0;
    std::filesystem::path slowest;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (!std::filesystem::exists(argv[i], error))
            continue;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(argv[i])) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            const auto start = std::chrono::steady_clock::now();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (took.count() > slowestMs) {
                slowestMs = took.count();
                slowest = entry.path();
            }
            ++files;
        }
    }
    std::printf("replayed %d files; the slowest took %.1f ms: %s\n", files, slowestMs, slowest.c_str());
    return 0;
}
