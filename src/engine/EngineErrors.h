#pragma once

// Error types of the engine that callers can tell apart.

#include <QString>

#include <stdexcept>
#include <string>

namespace engine {

// A store that cannot be opened, is not a database, is damaged or was written
// by a newer build. The message names the file. The file is left as it is.
class StorageError : public std::runtime_error {
public:
    enum class Kind {
        Damaged, // not a database, or its integrity check fails
        NewerSchema, // written by a newer build
        Passing, // a cause that passes: disk full, busy, locked, I/O error, memory
        Unavailable, // no store can be made there: folder missing or unwritable, a folder in the file's place
        ReadOnly, // the file or its folder can only be read (a read-only disk, or no write permission)
    };

    StorageError(QString filePath, QString message, Kind kind = Kind::Unavailable);

    const QString& filePath() const { return filePath_; }
    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }

private:
    QString filePath_;
    QString message_;
    Kind kind_;
};

} // namespace engine

// Why a book cannot be opened. One case carries a free text (`failed`); the
// others are value-less, in this declaration order. Every instance also has a
// detail text for the log (`what()`), which names the file and the cause.
class BookOpenError : public std::runtime_error {
public:
    enum class Case {
        Failed, // failed(text): any other I/O or parse failure
        NotOnDevice, // the book has no installed copy
        FormatNoLongerSupported, // encrypted, or a package version older than 2
        AppUpdateRequired, // a content kind the engine cannot show
        AppUpdateRequiredForVersion, // a package version newer than supported
        ContentCorrupted, // zip, container, package or spine unreadable
        FileMissing, // installed copy expected but the file is absent
    };

    BookOpenError(Case errorCase, QString detail);

    static BookOpenError failed(QString text) { return BookOpenError(Case::Failed, std::move(text)); }

    Case errorCase() const { return case_; }
    // The text of `failed`, and the detail of every other case.
    const QString& detail() const { return detail_; }

private:
    Case case_;
    QString detail_;
};
