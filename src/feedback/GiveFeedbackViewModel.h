#pragma once

// A Qt header first: the meta-object compiler reads the reactive headers
// only after one.
#include <QObject>

#include "rx/Rx.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace feedback {

// What a report is about. The raw values are the popup order with books.
enum class FeedbackCategory { kudos = 0, bookIssues = 1, bugsInApp = 2, appImprovementsAndIdeas = 3 };

// The category's label in the interface language.
QString description(FeedbackCategory category);
// The value the form service gets, the same in every language.
QString formValue(FeedbackCategory category);

enum class FeedbackMode { Give = 0, neutral = 1, tellUsMore = 2 };

// One chip's tag. The form's chips hold the same objects as the view
// model's lists, so a toggle is seen by both.
class Tag {
public:
    explicit Tag(std::optional<QString> name)
        : name(std::move(name))
    {
    }
    std::optional<QString> name;
    bool selected = false;
};
using TagPtr = std::shared_ptr<Tag>;

// How a report ended: the service's answer (a status of 2xx is a success)
// or why no answer came.
struct FeedbackResult {
    bool delivered = false;
    int statusCode = 0; // 0 without an answer
    QString errorText; // set when nothing was delivered
};

// One piece of feedback while it is composed, and its sending as one
// form-encoded POST to the feedback form's response address.
class GiveFeedbackViewModel : public rx::ReactiveViewModel {
public:
    static constexpr double requestTimeout = 60;
    // The largest request body the feedback service takes; past it a
    // report is answered 413.
    static constexpr qsizetype maxReportBytes = 64 * 1024;
    // The user default that overrides the form address of the locations.
    static constexpr const char* formUrlDefaultsKey = "FeedbackFormURL";

    GiveFeedbackViewModel(
        std::optional<QString> userEmail, std::optional<QStringList> books, std::optional<FeedbackMode> mode);

    std::optional<QString> userEmail;
    std::optional<QStringList> books;
    std::optional<FeedbackCategory> selectedCategory;
    QString selectedBook;
    QString comments;
    bool emailMe = false;
    std::optional<FeedbackMode> mode;

    const QStringList giveFeedbackSurveyParams { "entry.2113543303", "entry.689310773", "entry.1495804462",
        "entry.1790631542", "entry.1829366444" };
    // The response address; "" sends nothing (the report fails).
    QString giveFeedbackSurveyURL;

    rx::BehaviorRelay<std::vector<TagPtr>> _bugTags { {} };
    rx::BehaviorRelay<std::vector<TagPtr>> _bookIssueTags { {} };
    rx::PublishRelay<rx::Unit> bugTagSelected;
    rx::PublishRelay<rx::Unit> bookIssueTagSelected;

    QStringList categoryTitles() const;
    FeedbackCategory category(int index) const;
    void toggleTag(int index);
    // The names of the selected tags of the list the category shows, in
    // list order, joined by ","; "" for the categories without tags.
    QString selectedTagNames() const;
    // The tags the current category shows (none for the others).
    std::vector<TagPtr> tagsForSelectedCategory() const;

    // The five fields in body order, values not yet encoded.
    std::vector<std::pair<QString, QString>> formFields() const;
    // The request body: each key and value encoded by encodeFormComponent,
    // "key=value" joined by "&".
    QByteArray httpBody() const;
    // About how many characters of these comments would stand past what the
    // service takes in this report (0 when it fits).
    int commentsCharactersOver(const QString& withComments) const;

    // Starts the request and returns at once; the completion (if any) runs
    // on the main thread with the outcome. The response line goes to
    // standard output.
    void submitFeedback(std::function<void(const FeedbackResult&)> completion = {});

    // The application/x-www-form-urlencoded serialisation of one text:
    // letters, digits and "*-._" kept, a blank as "+", every other UTF-8
    // byte as "%XX" (upper-case hex).
    static QByteArray encodeFormComponent(const QString& text);
    // Whether reports may go to the address: https, or http to this machine
    // (127.0.0.1) only.
    static bool isAllowedFormUrl(const QUrl& url);
};

} // namespace feedback
