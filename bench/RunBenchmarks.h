#pragma once

#include <benchmark/benchmark.h>

#include <string>

/** Runs the registered benchmarks with a reporter that reads medians when the command line asks
    for repetitions and single runs otherwise. */
template <typename Reporter>
int runBenchmarks (int argc, char** argv, Reporter& reporter)
{
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind ("--benchmark_repetitions", 0) == 0)
            reporter.hasAggregates = true;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
