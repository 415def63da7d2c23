#pragma once

#include <cmath>
#include <string>
#include <vector>

namespace bench {

struct Summary {
    double median = NAN, min = NAN, max = NAN;
    int count = 0;
};

// Median, least and greatest of the values that are numbers (a failed run leaves NaN).
Summary summarize(const std::vector<double>& values);

// Run by run a / b, NaN where either is missing: pairing the runs keeps a ratio fair when the
// machine's speed drifts during the bench.
std::vector<double> pairRatios(const std::vector<double>& a, const std::vector<double>& b);

// "12.3", or "-" for NaN.
std::string format(double value, int decimals = 1);

} // namespace bench
