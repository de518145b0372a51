/*
 * Resolves a font name through fontconfig, trying the names of installed faces before
 * substitution. Lookups share one process-wide cache, whose lock is held for the whole search, so
 * a slow first lookup makes other threads wait.
 */
#include "platform/FontMatcher.h"

#include <QHash>

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace platform {

namespace {

// The string belongs to the pattern, so it is copied before the caller destroys the pattern.
QString familyOf(FcPattern* pattern)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// The family of an installed face whose name of that kind (family,
// PostScript, full) is name, without regard to case.
QString installedFamilyNamed(FcConfig* config, const char* object, const QString& name)
{
    // An empty pattern matches every font; the object set limits which properties are returned.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, object, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    QString found;
    for (int i = 0; fonts && i < fonts->nfont && found.isEmpty(); ++i) {
        // A face can carry several names of one kind, for instance in different languages.
        // Whichever matches, the answer is the face's first family name.
        for (int n = 0;; ++n) {
            FcChar8* value = nullptr;
            if (FcPatternGetString(fonts->fonts[i], object, n, &value) != FcResultMatch || !value)
                break;
            if (QString::fromUtf8(reinterpret_cast<const char*>(value)).compare(name, Qt::CaseInsensitive)
                == 0) {
                found = familyOf(fonts->fonts[i]);
                break;
            }
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// What fontconfig's best match for a pattern is (after its substitutions).
QString matchedFamily(FcConfig* config, const QString& family)
{
    FcPattern* pattern = FcPatternCreate();
    if (!family.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    // FcFontMatch() expects both substitutions to have been applied to the pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    QString out;
    if (match) {
        out = familyOf(match);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}

struct Cache {
    std::mutex mutex;
    // Keys are trimmed, lower-case names; an empty value records that nothing matched.
    QHash<QString, QString> answers;
    FcConfig* config = nullptr;
    QString fallback; // what fontconfig answers for a name it does not know
    bool ready = false;
};

Cache& cache()
{
    static Cache c;
    return c;
}

} // namespace

QString FontMatcher::nearestFamily(const QString& family)
{
    const QString name = family.trimmed();
    if (name.isEmpty())
        return {};
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    const QString key = name.toLower();
    if (const auto it = c.answers.constFind(key); it != c.answers.constEnd())
        return *it;
    if (!c.ready) {
        // Set before the attempt, so a failed start of fontconfig is not retried and later names
        // get an empty answer.
        c.ready = true;
        if (FcInit())
            c.config = FcConfigReference(nullptr);
        if (c.config)
            c.fallback = matchedFamily(c.config, QStringLiteral("rd-no-such-family-7f3a"));
    }
    QString answer;
    if (c.config) {
        answer = installedFamilyNamed(c.config, FC_FAMILY, name);
        if (answer.isEmpty())
            answer = installedFamilyNamed(c.config, FC_POSTSCRIPT_NAME, name);
        if (answer.isEmpty())
            answer = installedFamilyNamed(c.config, FC_FULLNAME, name);
        if (answer.isEmpty()) {
            const QString substitute = matchedFamily(c.config, name);
            // Fontconfig offers some font even for an unknown name, so a result equal to the
            // fallback counts as no match. If the fallback is "DejaVu Sans", an unknown name
            // yields "", while asking for "DejaVu Sans" itself already succeeded in the family
            // search.
            if (substitute.compare(c.fallback, Qt::CaseInsensitive) != 0)
                answer = substitute;
        }
    }
    // Misses are stored too, so a font installed later is not noticed for a name already asked.
    c.answers.insert(key, answer);
    return answer;
}

} // namespace platform
