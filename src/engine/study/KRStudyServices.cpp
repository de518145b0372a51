/*
 * Reads and changes the user's course assignments through the session's service, and converts
 * catalogue data into the records the application holds. Each request checks the sign-in and takes
 * the token when the method is called, not when the stream is subscribed to. The service call and
 * the function that emits its result are then handed to engine::backgroundStream.
 */
#include "engine/service/ServiceErrors.h"
#include "engine/session/SessionContext.h"
#include "engine/study/KRAssignmentService.h"
#include "engine/study/KRFlashcards.h"

#include <algorithm>
#include <mutex>

namespace {

rx::Error notSignedIn()
{
    return rx::Error(
        ReactiveTessalyError(ReactiveTessalyError::NotSignedIn, QStringLiteral("Nobody is signed in.")));
}

KRFlashcardContentRecord toContent(const engine::CatalogueContent& c)
{
    std::map<std::int32_t, QString> metadata;
    for (const auto& [key, value] : c.metadata)
        metadata[key] = value;
    return KRFlashcardContentRecord(c.kind, c.value, metadata);
}

} // namespace

KRFlashcardDeckRecord engine::toDeckRecord(const CatalogueDeck& deck)
{
    KRFlashcardDeckRecord r;
    r.uuid = deck.uuid;
    r.title = deck.title;
    // Text that is not an ISO date gives an invalid QDateTime rather than an error.
    r.createdAt = QDateTime::fromString(deck.createdAt, Qt::ISODate);
    r.metadata = deck.metadata;
    // The fields are filled by position, and both uuids are QStrings, so swapping them would still
    // compile. The marks start out empty.
    for (const auto& card : deck.cards)
        r.cards.push_back(
            KRFlashcardCardRecord { card.uuid, deck.uuid, toContent(card.front), toContent(card.back), {} });
    // Counted from the cards just copied, so three cards give 3.
    r.cardCount = static_cast<std::int32_t>(r.cards.size());
    return r;
}

rx::Observable<rx::Unit> KRAssignmentService::setArchived(const QString& assignmentId, bool archived)
{
    if (!context_->isSignedIn())
        return rx::error<rx::Unit>(notSignedIn());
    // The stream captures the token and the service instead of this, so it can outlive the
    // KRAssignmentService that made it.
    const QString token = context_->token();
    return engine::backgroundStream<rx::Unit, rx::Unit>(
        [service = context_->service(), token, assignmentId, archived](const engine::CallToken&) {
            service->setAssignmentArchived(token, assignmentId, archived);
            return rx::Unit {};
        },
        [](rx::Unit, const rx::Observer<rx::Unit>& o) {
            o.onNext(rx::Unit {});
            o.onCompleted();
        });
}

rx::Observable<rx::Unit> KRAssignmentService::setReadingProgress(
    const QString& assignmentId, const KRReadingRecord& reading, std::int32_t progress)
{
    if (!context_->isSignedIn())
        return rx::error<rx::Unit>(notSignedIn());
    const QString token = context_->token();
    // 130 becomes 100, -5 becomes 0 and 40 stays as it is.
    const int clamped = std::clamp(int(progress), 0, 100);
    return engine::backgroundStream<rx::Unit, rx::Unit>(
        [service = context_->service(), token, assignmentId, readingId = reading.uuid, clamped](
            const engine::CallToken&) {
            // Static, so this one lock is shared by all streams and all instances. It is held for
            // the whole service call; it keeps writes apart but sets no order among those waiting.
            static std::mutex writes;
            std::lock_guard lock(writes);
            service->setReadingProgress(token, assignmentId, readingId, clamped);
            return rx::Unit {};
        },
        [](rx::Unit, const rx::Observer<rx::Unit>& o) {
            o.onNext(rx::Unit {});
            o.onCompleted();
        });
}

rx::Observable<rx::Unit> KRAssignmentService::archiveAssignment(const QString& assignmentId)
{
    return setArchived(assignmentId, true);
}

rx::Observable<rx::Unit> KRAssignmentService::unarchiveAssignment(const QString& assignmentId)
{
    return setArchived(assignmentId, false);
}

KRAssignmentService::KRAssignmentService(std::shared_ptr<engine::SessionContext> context)
    : context_(std::move(context))
{
}

rx::Observable<std::vector<KRAssignmentRecord>> KRAssignmentService::getAssignmentList()
{
    using Result = std::vector<KRAssignmentRecord>;
    if (!context_->isSignedIn())
        return rx::error<Result>(notSignedIn());
    const QString token = context_->token();
    return engine::backgroundStream<Result, std::vector<engine::CatalogueAssignment>>(
        [service = context_->service(), token](
            const engine::CallToken&) { return service->assignments(token); },
        [](std::vector<engine::CatalogueAssignment> assignments, const rx::Observer<Result>& o) {
            // An empty catalogue still emits one element, an empty list.
            Result out;
            for (const auto& a : assignments)
                out.push_back(engine::assignmentRecord(a));
            o.onNext(out);
            o.onCompleted();
        });
}

KRAssignmentRecord engine::assignmentRecord(const CatalogueAssignment& a)
{
    KRAssignmentRecord r;
    r.uuid = a.uuid;
    r.title = a.title;
    r.archived = a.archived;
    r.qzid = a.qzid;
    // Filled by position in the field order of KRReadingRecord; desc, start and end are all
    // strings, so a wrong order would go unnoticed by the compiler.
    for (const auto& reading : a.readings)
        r.readings.push_back(KRReadingRecord { reading.uuid, reading.completion, reading.desc, reading.start,
            reading.end, reading.rangeKind, reading.exclusive });
    return r;
}
