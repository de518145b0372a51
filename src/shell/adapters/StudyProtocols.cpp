/*
 * Gives the application its flashcard decks and assignments through two independent adapters, each
 * forwarding to one engine service. Results and failures travel in the observables the engine
 * returns; nothing here subscribes to them or changes them.
 */
#include "shell/adapters/StudyProtocols.h"

#include "engine/study/KRAssignmentService.h"
#include "engine/study/KRFlashcards.h"

// Expects a non-null object, which getDeckList() dereferences unchecked; wrap() is the way in for
// a pointer that may be null.
KRFlashcardsAdapter::KRFlashcardsAdapter(std::shared_ptr<KRFlashcards> flashcards)
    : flashcards_(std::move(flashcards))
{
}

std::shared_ptr<FlashcardsProtocol> KRFlashcardsAdapter::wrap(std::shared_ptr<KRFlashcards> flashcards)
{
    return flashcards ? std::make_shared<KRFlashcardsAdapter>(std::move(flashcards)) : nullptr;
}

rx::Observable<std::vector<KRFlashcardDeckRecord>> KRFlashcardsAdapter::getDeckList(
    const std::map<QString, QString>& filter)
{
    return flashcards_->getDeckList(filter);
}

KRAssignmentServiceAdapter::KRAssignmentServiceAdapter(std::shared_ptr<KRAssignmentService> service)
    : service_(std::move(service))
{
}

// A null service gives null instead of an adapter, so callers test the result once before using
// it.
std::shared_ptr<AssignmentsProtocol> KRAssignmentServiceAdapter::wrap(
    std::shared_ptr<KRAssignmentService> service)
{
    return service ? std::make_shared<KRAssignmentServiceAdapter>(std::move(service)) : nullptr;
}

rx::Observable<std::vector<KRAssignmentRecord>> KRAssignmentServiceAdapter::getAssignmentList()
{
    return service_->getAssignmentList();
}

rx::Observable<rx::Unit> KRAssignmentServiceAdapter::archiveAssignment(const QString& assignmentId)
{
    return service_->archiveAssignment(assignmentId);
}

// The progress value is passed on as given, with no range check at this level.
rx::Observable<rx::Unit> KRAssignmentServiceAdapter::setReadingProgress(
    const QString& assignmentId, const KRReadingRecord& reading, std::int32_t progress)
{
    return service_->setReadingProgress(assignmentId, reading, progress);
}

rx::Observable<rx::Unit> KRAssignmentServiceAdapter::unarchiveAssignment(const QString& assignmentId)
{
    return service_->unarchiveAssignment(assignmentId);
}
