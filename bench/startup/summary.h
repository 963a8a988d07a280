#pragma once

#include <string>

namespace travalto::bench {

// One headline figure of a bench for the table that bench/run assembles: appended as a line of
// tab-separated fields to the file named by TRAVALTO_BENCH_SUMMARY; nothing when it is unset.
struct SummaryRow {
    std::string bench;
    std::string figure;
    std::string travalto;
    std::string peer;  // "-" where the peer has no such figure
    std::string ratio; // travalto / peer, "-" without one
    std::string goal;  // e.g. "<= 0.35", "-" without one
};

void add_summary_row(const SummaryRow& row);

// A figure with `decimals` digits after the point.
std::string figure_text(double value, int decimals);

} // namespace travalto::bench
