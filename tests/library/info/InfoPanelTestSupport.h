#pragma once

// The Library tab signed in over the embedded book service, as the info
// panel's tests use it: a catalogue of the tests' own books, listed and
// ready, with full keyboard access and the screen reader off.

#include "library/coordinator/CoordinatorTestSupport.h"

#include "EpubGenerator.h"
#include "platform/accessibility/Accessibility.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

namespace infotest {

// A book of the catalogue: its entry in books.json and the EPUB written
// under the file name the entry gives.
struct CatalogueBook {
    QJsonObject entry;
    epubgen::BookSpec spec;
};

class SignedInLibraryTest : public ::testing::Test {
protected:
    explicit SignedInLibraryTest(std::vector<CatalogueBook> books)
        : h([books](servicetest::CatalogueFixture& catalogue) {
            QJsonArray entries;
            for (const auto& book : books)
                entries.append(book.entry);
            QFile list(catalogue.path("books.json"));
            list.open(QIODevice::WriteOnly | QIODevice::Truncate);
            list.write(QJsonDocument(QJsonObject { { "books", entries } }).toJson());
            list.close();
            for (const auto& book : books)
                epubgen::writeEpub(book.spec, catalogue.path("cloud/" + book.entry["file"].toString()));
        })
    {
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
        platform::Accessibility::setVoiceOverEnabledForTesting(false);
        h.service->setDownloadChunkDelayForTesting(0);
        h.start(false);
        EXPECT_TRUE(
            time.pump([&] { return h.coordinator->numberOfBooks == static_cast<int>(books.size()); }));
    }
    ~SignedInLibraryTest() override
    {
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
        platform::Accessibility::setVoiceOverEnabledForTesting(std::nullopt);
    }

    librarytest::CoordinatorHarness h;
    librarytest::VirtualTime time;
};

} // namespace infotest
