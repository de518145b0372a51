/*
 * Turns raw numbers into the flashcard enums and times into display text. The FromRaw functions
 * answer nullopt for a number they do not know, while proficiencyOfLevel takes any number and
 * falls back to unknown. currentTimeText reads a clock shared by the whole process, which can be
 * replaced.
 */
#include "reader/flashcards/model/FlashcardTypes.h"

namespace flashcards {

namespace {

// The static is built on first use, so the clock exists before any caller can read or set it.
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> now;
    return now;
}

} // namespace

std::optional<ProficiencyType> proficiencyTypeFromRaw(int raw)
{
    switch (raw) {
    case -1:
        return ProficiencyType::unknown;
    case 100:
        return ProficiencyType::iKnowIt;
    case 0:
        return ProficiencyType::iDontKnowIt;
    default:
        return std::nullopt;
    }
}

ProficiencyType proficiencyOfLevel(int level)
{
    if (level == 100)
        return ProficiencyType::iKnowIt;
    if (level == 0)
        return ProficiencyType::iDontKnowIt;
    return ProficiencyType::unknown;
}

// Reads the front entry, so the list must be ordered newest first.
ProficiencyType proficiencyType(const KRFlashcardCardRecord& card)
{
    return card.proficiencies.empty() ? ProficiencyType::unknown
                                      : proficiencyOfLevel(card.proficiencies.front().level());
}

std::optional<ViewByConfidenceOptions> viewByConfidenceFromRaw(int raw)
{
    // The cast checks nothing itself, so these bounds must follow the enum: 2 gives iKnowIt, 3
    // gives nullopt.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<ViewByConfidenceOptions>(raw);
}

std::optional<ReviewType> reviewTypeFromRaw(int raw)
{
    if (raw < 0 || raw > 1)
        return std::nullopt;
    return static_cast<ReviewType>(raw);
}

QString timeText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("MM/dd/yy 'at' h:mm AP"));
}

QString currentTimeText()
{
    return timeText(clock() ? clock()() : QDateTime::currentDateTime());
}

void setFlashcardsClockForTesting(std::function<QDateTime()> now)
{
    clock() = std::move(now);
}

} // namespace flashcards
