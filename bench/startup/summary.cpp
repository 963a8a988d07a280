/*
 * Appends bench figures to a results file when the environment names one, and formats numbers with
 * a fixed count of decimals.
 */
#include "summary.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace travalto::bench {

void add_summary_row(const SummaryRow& row) {
    const char* path = std::getenv("TRAVALTO_BENCH_SUMMARY");
    if (!path || !*path) {
        return;
    }
    std::ofstream(path, std::ios::app)
        << row.bench << '\t' << row.figure << '\t' << row.travalto << '\t' << row.peer << '\t'
        << row.ratio << '\t' << row.goal << '\n';
}

std::string figure_text(double value, int decimals) {
    char text[32];
    // 1.5 with 2 decimals gives "1.50"; text beyond 31 characters is cut.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace travalto::bench
