/*
 * Orders two version texts by walking their dotted components in step. parse splits each into a
 * number and the text after it, and the first component that differs decides.
 */
#include "engine/service/VersionCompare.h"

#include <QStringList>

namespace engine {

namespace {

struct Component {
    quint64 number = 0;
    QString suffix;
};

// "10-beta" gives 10 and "-beta"; text without a leading digit gives 0 and is all suffix.
Component parse(const QString& text)
{
    Component c;
    const QString t = text.trimmed();
    qsizetype i = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        const quint64 digit = static_cast<quint64>(t[i].unicode() - '0');
        // Tests before multiplying, so the number cannot wrap round; once saturated it stays so.
        if (c.number > (~quint64 { 0 } - digit) / 10)
            c.number = ~quint64 { 0 }; // saturate absurdly long numbers
        else
            c.number = c.number * 10 + digit;
        ++i;
    }
    c.suffix = t.mid(i);
    return c;
}

int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The shorter text is padded with zeros: "2" against "2.0.0" compares equal three times.
        const Component ca = i < pa.size() ? parse(pa[i]) : Component {};
        const Component cb = i < pb.size() ? parse(pb[i]) : Component {};
        if (ca.number != cb.number)
            return ca.number < cb.number ? -1 : 1;
        if (ca.suffix != cb.suffix) {
            // A release ("") is newer than any pre-release suffix of the same number.
            if (ca.suffix.isEmpty())
                return 1;
            if (cb.suffix.isEmpty())
                return -1;
            return sign(QString::compare(ca.suffix, cb.suffix, Qt::CaseInsensitive));
        }
    }
    return 0;
}

} // namespace engine
