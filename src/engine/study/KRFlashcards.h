#pragma once

#include "engine/study/KRStudyRecords.h"

#include "rx/Rx.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace engine {
class SessionContext;
struct CatalogueDeck;
KRFlashcardDeckRecord toDeckRecord(const CatalogueDeck& deck);
} // namespace engine

// The signed-in user's flashcard decks.
class KRFlashcards {
public:
    // The decks whose metadata holds every pair of the filter (an empty
    // filter lists them all), as the book service keeps them; one element,
    // then completion.
    rx::Observable<std::vector<KRFlashcardDeckRecord>> getDeckList(const std::map<QString, QString>& filter);

    explicit KRFlashcards(std::shared_ptr<engine::SessionContext> context);

private:
    std::shared_ptr<engine::SessionContext> context_;
};
