#pragma once

// One line of a benchmark report: a figure beside the floor it is judged
// against, both measured in the same run.

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline void report(const QString& figure, double value, const QString& unit, double floor, const QString& floorIs)
{
    QJsonObject line{{"figure", figure}, {"value", value}, {"unit", unit}, {"floor", floor}, {"floor_is", floorIs}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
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
