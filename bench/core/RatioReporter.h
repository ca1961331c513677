// A console reporter that also prints how a measured benchmark compares
// with a reference benchmark of the same run. Benchmarks named
// "<name>/round:<i>" count as rounds of <name>; each keeps its fastest round,
// the figure least disturbed by other load on the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter(std::string measured, std::string reference)
        : measured_(std::move(measured)), reference_(std::move(reference))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
        {
            const std::string &full = run.run_name.function_name;
            auto &[real, cpu] = fastest_.try_emplace(full.substr(0, full.find('/')), 1e300, 1e300).first->second;
            real = std::min(real, run.GetAdjustedRealTime());
            cpu = std::min(cpu, run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const
    {
        auto measured = fastest_.find(measured_);
        auto reference = fastest_.find(reference_);
        if (measured == fastest_.end() || reference == fastest_.end())
            return;
        std::printf("%s / %s ratio (fastest rounds): real time %.3f, CPU time %.3f\n", measured_.c_str(),
                    reference_.c_str(), measured->second.first / reference->second.first,
                    measured->second.second / reference->second.second);
    }

    // Registers the two benchmarks in turns, so that load from other programs
    // falls on both alike, runs them and prints the ratio.
    void RunInRounds(int rounds, const std::function<void(benchmark::State &)> &measured,
                     const std::function<void(benchmark::State &)> &reference)
    {
        for (int round = 0; round < rounds; round++)
        {
            std::string suffix = "/round:" + std::to_string(round);
            benchmark::RegisterBenchmark((reference_ + suffix).c_str(), reference)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((measured_ + suffix).c_str(), measured)->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks(this);
        PrintRatio();
    }

private:
    std::string measured_;
    std::string reference_;
    std::map<std::string, std::pair<double, double>> fastest_;  // real, CPU
};
