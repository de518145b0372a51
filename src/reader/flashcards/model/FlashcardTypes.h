#pragma once

// The small types the flashcard view models share: proficiency, the
// confidence filter, the review kind, the form factor and the time text.

#include "engine/study/KRStudyRecords.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace flashcards {

// How a card was last marked in a study run.
enum class ProficiencyType : int {
    unknown = -1,
    iKnowIt = 100,
    iDontKnowIt = 0,
};

std::optional<ProficiencyType> proficiencyTypeFromRaw(int raw);
// 100 know it, 0 don't know it, everything else not marked.
ProficiencyType proficiencyOfLevel(int level);
// The newest record decides; none gives unknown.
ProficiencyType proficiencyType(const KRFlashcardCardRecord& card);

// Which cards of a deck are listed.
enum class ViewByConfidenceOptions : int {
    all = 0,
    iDontKnowIt = 1, // weak cards: not marked as known, unmarked included
    iKnowIt = 2,
};
std::optional<ViewByConfidenceOptions> viewByConfidenceFromRaw(int raw);

// The kind of a study run.
enum class ReviewType : int {
    all = 0,
    weak = 1,
};
std::optional<ReviewType> reviewTypeFromRaw(int raw);

enum class LibraryFormFactor { phone };

inline const QString ProficiencyAddedNotification = QStringLiteral("ProficiencyAddedNotification");

// The current date and time as "MM/dd/yy 'at' h:mm a" in the current time
// zone, e.g. "03/07/21 at 4:05 PM".
QString currentTimeText();
QString timeText(const QDateTime& time);
// Replaces the clock the time text reads (tests); empty restores it.
void setFlashcardsClockForTesting(std::function<QDateTime()> now);

} // namespace flashcards
