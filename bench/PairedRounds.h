// Decoders measured against their reference libraries in one process: each
// pair (ours, reference) runs in alternating rounds, so that load from other
// programs on the machine falls on both alike, and the ratio of the medians
// of the rounds is printed per pair (below 1: ours is faster). The target is
// on processor time, or for work spread over threads on real time, with the
// processor time of all threads shown beside it.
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
    enum Target
    {
        PROCESSOR_TIME,
        REAL_TIME
    };

    // Adds a pair: name/ours and name/reference, with the ratio's target.
    void Add(const std::string &name, Body ours, Body reference, double target, Target on = PROCESSOR_TIME)
    {
        pairs_.push_back(Pair{name, std::move(ours), std::move(reference), target, on});
    }

    // Runs every pair for rounds rounds (ours and the reference taking turns)
    // and prints the ratios; true when every ratio meets its target.
    bool RunAll(int rounds, int iterations)
    {
        rounds_ = rounds;
        for (int round = 0; round < rounds; ++round) {
            for (const Pair &pair : pairs_) {
                const std::string suffix = "/round:" + std::to_string(round);
                for (const auto &[side, body] : {std::pair{"/ours", &pair.ours}, std::pair{"/reference", &pair.reference}})
                {
                    auto *registered = benchmark::RegisterBenchmark((pair.name + side + suffix).c_str(), *body)
                                           ->Iterations(iterations)
                                           ->Unit(benchmark::kMillisecond);
                    if (pair.on == REAL_TIME)
                        registered->UseRealTime()->MeasureProcessCPUTime();
                }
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
        Target on;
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
        const double measured = pair.on == REAL_TIME ? real : cpu;
        std::printf("%-28s ours / reference, medians of %d rounds: %s time %.3f, real time %.3f (target %.2f on "
                    "%s time%s)\n",
                    pair.name.c_str(), rounds_, pair.on == REAL_TIME ? "processor (all threads)" : "CPU", cpu, real,
                    pair.target, pair.on == REAL_TIME ? "real" : "CPU", measured <= pair.target ? "" : ", MISSED");
        return measured <= pair.target;
    }

    std::vector<Pair> pairs_;
    std::map<std::string, Times> times_;
    int rounds_ = 0;
};
