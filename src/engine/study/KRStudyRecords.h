#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// Records of the study services (flashcards and course assignments).
// Immutable values.

class KRFlashcardContentRecord {
public:
    KRFlashcardContentRecord() = default;
    // kind: 0 text, 1 image (other values read as image); value: the text, or
    // an image path inside the book; metadata: 0 alt text, 1 caption title,
    // 2 caption body.
    KRFlashcardContentRecord(std::int32_t kind, QString value, std::map<std::int32_t, QString> metadata = {})
        : kind_(kind)
        , value_(std::move(value))
        , metadata_(std::move(metadata))
    {
    }

    std::int32_t kind() const { return kind_; }
    const QString& value() const { return value_; }
    const std::map<std::int32_t, QString>& metadata() const { return metadata_; }
    bool isEqual(const KRFlashcardContentRecord& other) const { return *this == other; }
    bool operator==(const KRFlashcardContentRecord&) const = default;

private:
    std::int32_t kind_ = 0;
    QString value_;
    std::map<std::int32_t, QString> metadata_;
};

class KRFlashcardProficiencyRecord {
public:
    KRFlashcardProficiencyRecord() = default;
    KRFlashcardProficiencyRecord(
        QString uuid, QString deckUuid, QString cardUuid, std::int32_t level, QDateTime markedDate)
        : uuid_(std::move(uuid))
        , deckUuid_(std::move(deckUuid))
        , cardUuid_(std::move(cardUuid))
        , level_(level)
        , markedDate_(std::move(markedDate))
    {
    }

    const QString& uuid() const { return uuid_; }
    const QString& deckUuid() const { return deckUuid_; }
    const QString& cardUuid() const { return cardUuid_; }
    // 100 know it, 0 don't know it, -1 not marked.
    std::int32_t level() const { return level_; }
    const QDateTime& markedDate() const { return markedDate_; }
    bool operator==(const KRFlashcardProficiencyRecord&) const = default;

private:
    QString uuid_;
    QString deckUuid_;
    QString cardUuid_;
    std::int32_t level_ = -1;
    QDateTime markedDate_;
};

struct KRFlashcardCardRecord {
    QString uuid;
    QString deckUuid;
    KRFlashcardContentRecord front;
    KRFlashcardContentRecord back;
    std::vector<KRFlashcardProficiencyRecord> proficiencies; // newest first

    bool operator==(const KRFlashcardCardRecord&) const = default;
};

struct KRFlashcardDeckRecord {
    QString uuid;
    QString title;
    QDateTime createdAt;
    std::map<QString, QString> metadata; // "isbn" → book identifier
    std::int32_t cardCount = 0;
    std::vector<KRFlashcardCardRecord> cards;
    std::vector<KRFlashcardProficiencyRecord> latestProficiencies;

    bool operator==(const KRFlashcardDeckRecord&) const = default;
};

// Where a failed flashcard request failed.
enum class KRTaskErrorDomainEnum : std::int32_t {
    storage = 0,
    network = 1,
    service = 2,
    validation = 3,
};

inline QString debugDescription(KRTaskErrorDomainEnum domain)
{
    switch (domain) {
    case KRTaskErrorDomainEnum::storage:
        return QStringLiteral("storage");
    case KRTaskErrorDomainEnum::network:
        return QStringLiteral("network");
    case KRTaskErrorDomainEnum::service:
        return QStringLiteral("service");
    case KRTaskErrorDomainEnum::validation:
        return QStringLiteral("validation");
    }
    return QStringLiteral("unknown");
}

// The answer of one flashcard request: success with its value, an error with
// a value to show instead (the last one delivered for the same request, or
// an empty one), or cancelled because the user signed out.
enum class KRTaskStatusKind { success, error, cancel };

template <class T> struct TessalyTaskStatusWithResult {
    using Kind = KRTaskStatusKind;
    Kind kind = Kind::cancel;
    T value {};
    KRTaskErrorDomainEnum domain = KRTaskErrorDomainEnum::storage;
    std::int32_t code = 0;
    QString message;

    static TessalyTaskStatusWithResult success(T value)
    {
        TessalyTaskStatusWithResult s;
        s.kind = Kind::success;
        s.value = std::move(value);
        return s;
    }
    static TessalyTaskStatusWithResult error(
        KRTaskErrorDomainEnum domain, std::int32_t code, QString message, T value)
    {
        TessalyTaskStatusWithResult s;
        s.kind = Kind::error;
        s.domain = domain;
        s.code = code;
        s.message = std::move(message);
        s.value = std::move(value);
        return s;
    }
    static TessalyTaskStatusWithResult cancel() { return {}; }
};

struct KRReadingRecord {
    QString uuid;
    std::int32_t completion = 0; // 0–100
    QString desc;
    QString start;
    QString end;
    std::int32_t rangeKind = 0; // 0 CFI, 1 page label, 2 page index
    bool exclusive = false;

    bool operator==(const KRReadingRecord&) const = default;
};

struct KRAssignmentRecord {
    QString uuid;
    QString title;
    std::vector<KRReadingRecord> readings;
    bool archived = false;
    QString qzid; // the book identifier

    bool operator==(const KRAssignmentRecord&) const = default;
};
