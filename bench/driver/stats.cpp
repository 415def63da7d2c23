/*
 * Statistics over per-run timings where NaN marks a missing run: summaries drop those, ratios
 * produce them, and formatting prints them as a dash.
 */
#include "stats.h"

#include <algorithm>
#include <cstdio>

namespace bench {

Summary summarize(const std::vector<double>& values)
{
    std::vector<double> v;
    std::copy_if(values.begin(), values.end(), std::back_inserter(v), [](double x) { return !std::isnan(x); });
    Summary s;
    s.count = int(v.size());
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // This is the middle of the sorted values, or the mean of the two middle ones: for 1, 3, 5, 9
    // it gives (3 + 5) / 2 = 4.
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

std::vector<double> pairRatios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        r.push_back(std::isnan(a[i]) || std::isnan(b[i]) || b[i] == 0 ? NAN : a[i] / b[i]);
    return r;
}

std::string format(double value, int decimals)
{
    if (std::isnan(value))
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace bench
