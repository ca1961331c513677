// Decoders measured against their reference libraries in one process: each
// pair (ours, reference) runs in alternating rounds, so that load from other
// programs on the machine falls on both alike, and the ratio of the medians
// of the rounds is printed per pair (below 1: ours is faster).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class PairedRounds : public benchmark::ConsoleReporter
{
public:
    using Body = std::function<void(benchmark::State &)>;

    // Adds a pair: name/ours and name/reference, with the ratio's target.
    void Add(const std::string &name, Body ours, Body reference, double target)
    {
        pairs_.push_back(Pair{name, std::move(ours), std::move(reference), target});
    }

    // Runs every pair for rounds rounds (ours and the reference taking turns)
    // and prints the ratios; true when every ratio meets its target.
    bool RunAll(int rounds, int iterations)
    {
        rounds_ = rounds;
        for (int round = 0; round < rounds; ++round) {
            for (const Pair &pair : pairs_) {
                const std::string suffix = "/round:" + std::to_string(round);
                benchmark::RegisterBenchmark((pair.name + "/ours" + suffix).c_str(), pair.ours)
                    ->Iterations(iterations)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark((pair.name + "/reference" + suffix).c_str(), pair.reference)
                    ->Iterations(iterations)
                    ->Unit(benchmark::kMillisecond);
            }
        }
        benchmark::RunSpecifiedBenchmarks(this);
        bool met = true;
        for (const Pair &pair : pairs_)
            met = PrintRatio(pair) && met;
        return met;
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string &full = run.run_name.function_name;
            Times &times = times_[full.substr(0, full.find("/round:"))];
            times.real.push_back(run.GetAdjustedRealTime());
            times.cpu.push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    struct Pair
    {
        std::string name;
        Body ours;
        Body reference;
        double target;
    };
    struct Times
    {
        std::vector<double> real;
        std::vector<double> cpu;
    };

    static double Median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    bool PrintRatio(const Pair &pair) const
    {
        auto ours = times_.find(pair.name + "/ours"), reference = times_.find(pair.name + "/reference");
        if (ours == times_.end() || reference == times_.end() || Median(reference->second.cpu) <= 0)
            return false;
        const double cpu = Median(ours->second.cpu) / Median(reference->second.cpu);
        const double real = Median(ours->second.real) / Median(reference->second.real);
        std::printf("%-28s ours / reference, medians of %d rounds: CPU time %.3f, real time %.3f (target %.2f%s)\n",
                    pair.name.c_str(), rounds_, cpu, real, pair.target, cpu <= pair.target ? "" : ", MISSED");
        return cpu <= pair.target;
    }

    std::vector<Pair> pairs_;
    std::map<std::string, Times> times_;
    int rounds_ = 0;
};
