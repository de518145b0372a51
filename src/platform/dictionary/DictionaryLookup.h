#pragma once

// Looking a word up, as the system's dictionary panel does: a popover at a
// point of a view with the word in bold 36 points and its senses grouped by
// part of speech, or "No definition found". The senses come from the
// installed dictionary (the application installs one; tests an in-memory
// one).

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

class Popover;
enum class RectEdge;

// The senses of one part of speech ("noun", "verb", "adjective", "adverb").
struct DictionarySenses {
    QString partOfSpeech;
    QStringList definitions;
};

struct DictionaryEntry {
    // The word as it is looked up (its base form when one was found).
    QString headword;
    std::vector<DictionarySenses> senses;
};

class Dictionary {
public:
    virtual ~Dictionary() = default;
    // The entry of a word or phrase; none when the dictionary has no sense.
    virtual std::optional<DictionaryEntry> lookUp(const QString& text) const = 0;
};

// Words given by the test or the caller; looked up case-folded, with the
// punctuation around the text stripped.
class InMemoryDictionary : public Dictionary {
public:
    void add(const QString& word, DictionaryEntry entry);
    std::optional<DictionaryEntry> lookUp(const QString& text) const override;

private:
    QHash<QString, DictionaryEntry> entries_;
};

class DictionaryLookup {
public:
    static constexpr int headwordPointSize = 36;

    static void setDictionary(std::shared_ptr<Dictionary> dictionary);
    static std::shared_ptr<Dictionary> dictionary();

    // Shows the definition of text at a point of view (view coordinates),
    // replacing one already shown. Nothing for a view outside a window.
    static void show(const QString& text, QWidget* view, const QPoint& point);
    // The same beside a rectangle of the view (view coordinates), at the
    // edge preferred (the opposite one when the screen has no room there).
    static void show(const QString& text, QWidget* view, const QRect& rect, RectEdge preferredEdge);
    // The popover now shown, or none.
    static Popover* shown();
    // Closes and deletes the popover (not from inside its own events).
    static void close();

    // The text the lookup uses: surrounding blanks and punctuation stripped.
    static QString cleaned(const QString& text);
};

} // namespace platform
