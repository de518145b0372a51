/*
 * Puts abstract interfaces between the application and two engine study services, one for
 * flashcard decks and one for assignments, with an adapter class for each that holds the engine
 * object through a shared pointer. Results come back as rx observables, the lists as vectors of
 * engine records. The archive calls have default bodies, so an implementation that can only list
 * assignments need not override them; the adapter here does.
 */
#pragma once

#include "engine/study/KRStudyRecords.h"

#include "rx/Rx.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

// Forward declarations are enough, as this header only names shared pointers to the services; code
// that calls into them needs the engine headers.
class KRAssignmentService;
class KRFlashcards;

// The flashcard service as the application holds it.
class FlashcardsProtocol {
public:
    virtual ~FlashcardsProtocol() = default;
    virtual rx::Observable<std::vector<KRFlashcardDeckRecord>> getDeckList(
        const std::map<QString, QString>& filter)
        = 0;
};

// The assignment service as the application holds it.
class AssignmentsProtocol {
public:
    virtual ~AssignmentsProtocol() = default;
    virtual rx::Observable<std::vector<KRAssignmentRecord>> getAssignmentList() = 0;
    // One empty value once the service stored the change, then completion.
    virtual rx::Observable<rx::Unit> archiveAssignment(const QString& assignmentId)
    {
        (void)assignmentId;
        // Completes without a value, which a subscriber can tell from the one value that follows a
        // stored change.
        return rx::empty<rx::Unit>();
    }
    virtual rx::Observable<rx::Unit> unarchiveAssignment(const QString& assignmentId)
    {
        (void)assignmentId;
        return rx::empty<rx::Unit>();
    }
};

class KRFlashcardsAdapter : public FlashcardsProtocol {
public:
    explicit KRFlashcardsAdapter(std::shared_ptr<KRFlashcards> flashcards);
    // Hands the adapter out as the interface type, so its holders need not name the adapter class.
    static std::shared_ptr<FlashcardsProtocol> wrap(std::shared_ptr<KRFlashcards> flashcards);
    rx::Observable<std::vector<KRFlashcardDeckRecord>> getDeckList(
        const std::map<QString, QString>& filter) override;
    // The engine's service (the flashcards panel calls it directly).
    const std::shared_ptr<KRFlashcards>& krFlashcards() const { return flashcards_; }

private:
    std::shared_ptr<KRFlashcards> flashcards_;
};

class KRAssignmentServiceAdapter : public AssignmentsProtocol {
public:
    explicit KRAssignmentServiceAdapter(std::shared_ptr<KRAssignmentService> service);
    static std::shared_ptr<AssignmentsProtocol> wrap(std::shared_ptr<KRAssignmentService> service);
    rx::Observable<std::vector<KRAssignmentRecord>> getAssignmentList() override;
    rx::Observable<rx::Unit> archiveAssignment(const QString& assignmentId) override;
    rx::Observable<rx::Unit> unarchiveAssignment(const QString& assignmentId) override;

private:
    std::shared_ptr<KRAssignmentService> service_;
};
