#pragma once

#include "shell/adapters/BookProtocol.h"

#include <QString>

#include <optional>
#include <utility>

namespace testsupport {

// A book of the tests with plain answers: an EPUB on the device, without
// page labels or figures. A test sets the fields, and overrides what it
// scripts.
class StubBook : public BookProtocol {
public:
    explicit StubBook(QString id = QStringLiteral("book-1"))
        : id(std::move(id))
    {
    }

    QString id;
    bool sideLoaded = false;
    bool onDevice = true;
    bool pageLabels = false;
    bool figures = false;
    int kind = 1;
    QString bookVersion;
    QString label; // the page label of every location

    QString identifier() const override { return id; }
    bool isSideLoaded() const override { return sideLoaded; }
    bool isOnDevice() const override { return onDevice; }
    bool hasPageLabels() const override { return pageLabels; }
    bool hasFigures() const override { return figures; }
    int contentKind() const override { return kind; }
    std::optional<KRBookMetadata> metadata() const override { return std::nullopt; }
    QString version() const override { return bookVersion; }
    rx::Observable<std::pair<float, bool>> download(bool) override
    {
        return rx::empty<std::pair<float, bool>>();
    }
    void deleteFromDevice() override { }
    rx::Observable<KRBookVersionRecord> versionCheck(bool) override
    {
        return rx::empty<KRBookVersionRecord>();
    }
    QString getPageLabel(const KRBookLocation&) const override { return label; }
    QString getChapterTitle(const KRBookLocation&) const override { return {}; }
};

} // namespace testsupport
