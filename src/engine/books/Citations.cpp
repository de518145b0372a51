/*
 * Puts together a citation as a list of finished pieces joined by spaces, so that an unknown fact
 * drops out along with its punctuation. authorNames() first settles how many authors there are;
 * split() and initials() then shape each name for the style. citation() picks one of the four
 * style functions by its code. All of them work from the facts passed in and share no state.
 */
#include "engine/books/Citations.h"

#include <QRegularExpression>

#include <algorithm>

namespace engine {

namespace {

struct Name {
    QString first; // given names, possibly empty
    QString last;
};

// Without a comma the last word is the family name: "Ada Beth Cole" gives "Ada Beth" and "Cole". A
// single word becomes the last name with no given names, which the styles test for.
Name split(const QString& author)
{
    const QString trimmed = author.simplified();
    if (trimmed.contains(QLatin1Char(','))) {
        // Already "Last, First".
        const int comma = trimmed.indexOf(QLatin1Char(','));
        return { trimmed.mid(comma + 1).trimmed(), trimmed.left(comma).trimmed() };
    }
    const int space = trimmed.lastIndexOf(QLatin1Char(' '));
    if (space < 0)
        return { QString(), trimmed };
    return { trimmed.left(space), trimmed.mid(space + 1) };
}

// "A. B." for "Ada Beth" (APA, Harvard), or "AB" (Vancouver).
QString initials(const QString& first, bool dotted)
{
    QStringList parts;
    // Hyphens part words too, so "Ada-Beth" gives "A. B." or "AB".
    for (const QString& word : first.split(QRegularExpression(QStringLiteral("[\\s-]+")), Qt::SkipEmptyParts))
        parts << (dotted ? word.left(1).toUpper() + QLatin1Char('.') : word.left(1).toUpper());
    return parts.join(dotted ? QStringLiteral(" ") : QString());
}

QString year(const QString& date)
{
    // Takes the first four digits in a row, wherever they stand in the text; callers treat "" as
    // no year.
    const auto match = QRegularExpression(QStringLiteral("\\d{4}")).match(date);
    return match.hasMatch() ? match.captured() : QString();
}

QStringList authorNames(const QStringList& authors)
{
    QStringList names;
    for (const QString& author : authors) {
        const QString name = author.simplified();
        if (name.isEmpty())
            continue;
        // One line of several "First Last" names separated by commas (as a
        // catalogue lists them) stands for those authors; "Last, First"
        // stays one name.
        const QStringList parts = name.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Every part must hold a space within itself, hence the trimming before the test. "Ada
        // Cole, Ben Dorn" becomes two names, while "Cole, Ada" stays one, as neither part has an
        // inner space.
        const bool several = parts.size() > 1
            && std::all_of(parts.begin(), parts.end(),
                [](const QString& part) { return part.trimmed().contains(QLatin1Char(' ')); });
        if (several)
            for (const QString& part : parts)
                names << part.trimmed();
        else
            names << name;
    }
    return names;
}

// Each author as "Last, A. B." (APA, Harvard); the last name alone without
// given names.
QStringList lastNamesFirst(const QStringList& authors)
{
    QStringList cited;
    for (const QString& name : authorNames(authors)) {
        const Name n = split(name);
        const QString given = initials(n.first, true);
        cited << (given.isEmpty() ? n.last : n.last + QStringLiteral(", ") + given);
    }
    return cited;
}

QString ended(const QString& text)
{
    // Keeps a title such as "Who Goes There?" from getting a second mark. An empty text stays
    // empty instead of becoming a lone stop.
    if (text.isEmpty() || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('?'))
        || text.endsWith(QLatin1Char('!')))
        return text;
    return text + QLatin1Char('.');
}

// Gives, for example, "Cole, Ada, and Ben Dorn. Tides. Quill, 2001, p. 7." Only the first author
// is turned round, with full given names; a second one stays as authorNames() returned it, and
// three or more shorten to the first and "et al".
QString mla(const CitationFacts& f)
{
    const QStringList names = authorNames(f.authors);
    QStringList parts;
    if (!names.isEmpty()) {
        const Name first = split(names[0]);
        QString lead = first.first.isEmpty() ? first.last : first.last + QStringLiteral(", ") + first.first;
        if (names.size() == 2)
            lead += QStringLiteral(", and ") + names[1];
        else if (names.size() > 2)
            lead += QStringLiteral(", et al");
        parts << ended(lead);
    }
    if (!f.title.isEmpty())
        parts << ended(f.title);
    // Publisher, year and page share one sentence, so they are gathered apart and joined by
    // commas; with none of them known the sentence is left out.
    QStringList publication;
    if (!f.publisher.isEmpty())
        publication << f.publisher;
    if (const QString y = year(f.date); !y.isEmpty())
        publication << y;
    if (!f.pageLabel.isEmpty())
        publication << QStringLiteral("p. ") + f.pageLabel;
    if (!publication.isEmpty())
        parts << ended(publication.join(QStringLiteral(", ")));
    if (!f.url.isEmpty())
        parts << f.url + QLatin1Char('.');
    return parts.join(QLatin1Char(' '));
}

// Gives authors as "Cole, A., & Dorn, B."; with three or more, commas separate them and the last
// still follows the ampersand. Unlike in mla(), no author is dropped, however long the list.
QString apa(const CitationFacts& f)
{
    const QStringList cited = lastNamesFirst(f.authors);
    QString authors;
    if (cited.size() == 1)
        authors = cited[0];
    else if (cited.size() > 1)
        authors = QStringList(cited.mid(0, cited.size() - 1)).join(QStringLiteral(", "))
            + QStringLiteral(", & ") + cited.back();
    QStringList parts;
    if (!authors.isEmpty())
        parts << authors;
    const QString y = year(f.date);
    // The one piece that is never left out: a missing year reads "(n.d.)."
    parts << QStringLiteral("(%1).").arg(y.isEmpty() ? QStringLiteral("n.d.") : y);
    QString title = f.title;
    if (!f.pageLabel.isEmpty())
        title += QStringLiteral(" (p. %1)").arg(f.pageLabel);
    // The page and the bracketed note belong to the title's sentence, so they are added before
    // ended() sets the stop. Without a title the text starts with a space, which trimmed()
    // removes.
    title += QStringLiteral(" [Korrin Tomebay version]");
    parts << ended(title.trimmed());
    if (!f.publisher.isEmpty())
        parts << ended(f.publisher);
    if (!f.url.isEmpty())
        parts << QStringLiteral("Retrieved from ") + f.url;
    return parts.join(QLatin1Char(' '));
}

// Gives "Cole, A. and Dorn, B. (2001) Tides. Quill, p. 7." From three authors on, the first stands
// alone with "et al."; a missing year is left out here, not marked as in apa().
QString harvard(const CitationFacts& f)
{
    const QStringList cited = lastNamesFirst(f.authors);
    QString authors;
    if (cited.size() == 1)
        authors = cited[0];
    else if (cited.size() == 2)
        authors = cited[0] + QStringLiteral(" and ") + cited[1];
    else if (cited.size() > 2)
        authors = cited[0] + QStringLiteral(" et al.");
    QStringList parts;
    if (!authors.isEmpty())
        parts << authors;
    if (const QString y = year(f.date); !y.isEmpty())
        parts << QStringLiteral("(%1)").arg(y);
    if (!f.title.isEmpty())
        parts << ended(f.title);
    QStringList publication;
    if (!f.publisher.isEmpty())
        publication << f.publisher;
    if (!f.pageLabel.isEmpty())
        publication << QStringLiteral("p. ") + f.pageLabel;
    if (!publication.isEmpty())
        parts << ended(publication.join(QStringLiteral(", ")));
    if (!f.url.isEmpty())
        parts << QStringLiteral("Available from: ") + f.url;
    return parts.join(QLatin1Char(' '));
}

// Gives "Cole A, Dorn B. Tides. Quill; 2001. p. 7." The initials carry no stops, and the page
// forms a piece of its own behind the publication.
QString vancouver(const CitationFacts& f)
{
    const QStringList names = authorNames(f.authors);
    QStringList cited;
    // Cites at most six authors. The test for "et al" below must count names, not cited, which
    // never grows past six: seven names give six and "et al".
    for (int i = 0; i < names.size() && i < 6; ++i) {
        const Name n = split(names[i]);
        const QString given = initials(n.first, false);
        cited << (given.isEmpty() ? n.last : n.last + QLatin1Char(' ') + given);
    }
    QString authors = cited.join(QStringLiteral(", "));
    if (names.size() > 6)
        authors += QStringLiteral(", et al");
    QStringList parts;
    if (!authors.isEmpty())
        parts << ended(authors);
    if (!f.title.isEmpty())
        parts << ended(f.title);
    QString publication = f.publisher;
    // The semicolon appears only between a publisher and a year; a year alone stands by itself.
    if (const QString y = year(f.date); !y.isEmpty())
        publication = publication.isEmpty() ? y : publication + QStringLiteral("; ") + y;
    if (!publication.isEmpty())
        parts << ended(publication);
    if (!f.pageLabel.isEmpty())
        parts << QStringLiteral("p. %1.").arg(f.pageLabel);
    if (!f.url.isEmpty())
        parts << QStringLiteral("Retrieved from ") + f.url;
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString citation(const CitationFacts& facts, int format)
{
    switch (format) {
    case 2:
        return apa(facts);
    case 3:
        return harvard(facts);
    case 4:
        return vancouver(facts);
    // Code 1 has no case of its own and arrives here as well.
    default:
        return mla(facts);
    }
}

} // namespace engine
