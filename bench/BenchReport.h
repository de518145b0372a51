#pragma once

// One line of a benchmark report: a figure beside the floor it is judged
// against, both measured in the same run.
//
// Standard output carries the report lines alone: before main() runs, the
// process's standard output is moved to a descriptor of the report's own and
// standard output is pointed at standard error, so whatever the code under
// measure prints (std::cout, printf, a child process) lands among the
// diagnostics.

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

namespace detail {

// The report's own stream: the standard output the process was started with.
inline std::FILE* openReportStream()
{
    std::fflush(stdout);
    const int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0)
        return stdout;
    std::FILE* stream = ::fdopen(saved, "w");
    if (!stream) {
        ::close(saved);
        return stdout;
    }
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return stream;
}

inline std::FILE* const reportStream = openReportStream();

} // namespace detail

inline void report(
    const QString& figure, double value, const QString& unit, double floor, const QString& floorIs)
{
    QJsonObject line { { "figure", figure }, { "value", value }, { "unit", unit }, { "floor", floor },
        { "floor_is", floorIs } };
    std::fprintf(
        detail::reportStream, "%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(detail::reportStream);
}

// The q-quantile (0..1) of samples, nearest rank.
inline double quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    auto rank = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

} // namespace bench
