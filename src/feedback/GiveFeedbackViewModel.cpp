/*
 * Composes one feedback report and sends it as a form-encoded POST. A popup index becomes a
 * FeedbackCategory, and the selected category decides which tag list toggleTag flips and which tag
 * names the report carries. formFields gathers the current state, httpBody encodes it, and
 * submitFeedback posts that body once the address passes isAllowedFormUrl. commentsCharactersOver
 * measures the same body, so its answer follows a change to the fields or the encoding. The
 * category, book, comments and address are read when the report is built, so they have to be set
 * before submitFeedback is called.
 */
#include "feedback/GiveFeedbackViewModel.h"

#include "platform/Localization.h"
#include "platform/net/UrlSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace feedback {
namespace {

// Each call makes new Tag objects, so "other_tag", a key of both lists, is selected separately in
// each. A name is looked up once, here, and later reports carry that text.
std::vector<TagPtr> makeTags(const QStringList& keys)
{
    std::vector<TagPtr> tags;
    for (const QString& key : keys)
        tags.push_back(std::make_shared<Tag>(platform::localized(key)));
    return tags;
}

// Assembled from the other labels' English words, as the service's form
// expects it.
QString bookIssuesFormValue()
{
    static const QString value = QStringLiteral("Book") + QLatin1Char(' ') + QStringLiteral("Issues");
    return value;
}

} // namespace

QString description(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::kudos:
        return platform::localized("kudos_label");
    case FeedbackCategory::bookIssues:
        return platform::localized("book_issues_label");
    case FeedbackCategory::bugsInApp:
        return platform::localized("bugs_in_app_label");
    case FeedbackCategory::appImprovementsAndIdeas:
        return platform::localized("app_improvements_label");
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // when a new category lacks its case.
    return {};
}

QString formValue(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::kudos:
        return QStringLiteral("Kudos");
    case FeedbackCategory::bookIssues:
        return bookIssuesFormValue();
    case FeedbackCategory::bugsInApp:
        return QStringLiteral("Bugs in App");
    case FeedbackCategory::appImprovementsAndIdeas:
        return QStringLiteral("App Improvements and Ideas");
    }
    // The same "na" that formFields sends while no category is chosen.
    return QStringLiteral("na");
}

GiveFeedbackViewModel::GiveFeedbackViewModel(
    std::optional<QString> userEmail_, std::optional<QStringList> books_, std::optional<FeedbackMode> mode_)
{
    _bugTags.accept(
        makeTags({ "sign_in_tag", "library_tag", "reader_tag", "search_tag", "notes_highlights_tag",
            "toc_tag", "notebook_tag", "bookmarks_tag", "figures_tag", "flashcards_tag", "other_tag" }));
    _bookIssueTags.accept(makeTags({ "performance_tag", "content_tag", "format_tag", "accessibility_tag",
        "audio_tts_tag", "interactivity_tag", "copying_text_tag", "broken_images_tag", "other_tag" }));
    userEmail = std::move(userEmail_);
    books = std::move(books_);
    mode = mode_;
}

// The order has to match category(), which turns a title's index back into its value. Without
// books the titles are kudos, bugs and improvements.
QStringList GiveFeedbackViewModel::categoryTitles() const
{
    QStringList titles { description(FeedbackCategory::kudos) };
    if (books && !books->isEmpty())
        titles << description(FeedbackCategory::bookIssues);
    titles << description(FeedbackCategory::bugsInApp)
           << description(FeedbackCategory::appImprovementsAndIdeas);
    return titles;
}

FeedbackCategory GiveFeedbackViewModel::category(int index) const
{
    const bool withBooks = books && !books->isEmpty();
    // Without books the list lacks the bookIssues entry, so an index after the first moves up by
    // one: 1 gives 2 (bugsInApp) and 2 gives 3 (appImprovementsAndIdeas). With books the index is
    // the raw value.
    const int raw = (withBooks || index == 0) ? index : index + 1;
    // The clamp keeps the cast inside the enum: -1, a combo box's index with nothing selected,
    // gives kudos.
    return FeedbackCategory(std::clamp(raw, 0, 3));
}

void GiveFeedbackViewModel::toggleTag(int index)
{
    // An empty selectedCategory differs from both values, so it returns here as well.
    if (selectedCategory != FeedbackCategory::bugsInApp && selectedCategory != FeedbackCategory::bookIssues)
        return;
    const bool bugs = selectedCategory == FeedbackCategory::bugsInApp;
    // Copies the vector but not the tags, so the flip below changes the objects the relay holds.
    // The relay itself emits nothing; the event sent afterwards tells subscribers, and it has to
    // follow the flip for them to read the new state.
    const auto tags = bugs ? _bugTags.value() : _bookIssueTags.value();
    if (index < 0 || index >= int(tags.size()))
        return;
    tags[std::size_t(index)]->selected = !tags[std::size_t(index)]->selected;
    if (bugs)
        bugTagSelected.accept(rx::Unit {});
    else
        bookIssueTagSelected.accept(rx::Unit {});
}

std::vector<TagPtr> GiveFeedbackViewModel::tagsForSelectedCategory() const
{
    if (selectedCategory == FeedbackCategory::bugsInApp)
        return _bugTags.value();
    if (selectedCategory == FeedbackCategory::bookIssues)
        return _bookIssueTags.value();
    return {};
}

QString GiveFeedbackViewModel::selectedTagNames() const
{
    QStringList names;
    for (const auto& tag : tagsForSelectedCategory())
        if (tag->selected && tag->name)
            names << *tag->name;
    return names.join(QLatin1Char(','));
}

std::vector<std::pair<QString, QString>> GiveFeedbackViewModel::formFields() const
{
    const QString category = selectedCategory ? formValue(*selectedCategory) : QStringLiteral("na");
    // Values are matched to giveFeedbackSurveyParams by position, so both lists must keep the same
    // length and order; a key without a value would index past the end.
    const QStringList values { category, selectedBook, comments, selectedTagNames(),
        emailMe ? QStringLiteral("yes") : QStringLiteral("no") };
    std::vector<std::pair<QString, QString>> fields;
    for (int i = 0; i < giveFeedbackSurveyParams.size(); ++i)
        fields.emplace_back(giveFeedbackSurveyParams[i], values[i]);
    return fields;
}

QByteArray GiveFeedbackViewModel::encodeFormComponent(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        // Plain char may be signed; as an unsigned byte, UTF-8 values from 0x80 up compare and
        // shift correctly. For "é" the bytes C3 A9 come out as %C3%A9.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '*' || b == '-'
            || b == '.' || b == '_') {
            out += char(b);
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

QByteArray GiveFeedbackViewModel::httpBody() const
{
    QByteArray body;
    for (const auto& [key, value] : formFields()) {
        if (!body.isEmpty())
            body += '&';
        // Encoding both sides first keeps a typed "&" or "=" from being read as a separator:
        // "a=b&c" travels as a%3Db%26c.
        body += encodeFormComponent(key) + '=' + encodeFormComponent(value);
    }
    return body;
}

int GiveFeedbackViewModel::commentsCharactersOver(const QString& withComments) const
{
    const qsizetype encoded = encodeFormComponent(withComments).size();
    // Swaps the stored comments' share of the body for that of the given text, so a draft can be
    // measured without being assigned.
    const qsizetype over
        = httpBody().size() - encodeFormComponent(comments).size() + encoded - maxReportBytes;
    if (over <= 0)
        return 0;
    // Each character of the comments takes its share of the encoded bytes.
    const double perCharacter
        = withComments.isEmpty() ? 1.0 : std::max(1.0, double(encoded) / double(withComments.size()));
    // Rounded up so that part of a character counts whole. A body of 65,636 bytes is 100 over; if
    // 20,000 characters encode to 60,000 bytes, each takes 3 and the result is 34. The share is an
    // average, so removing that many characters may still leave a small excess.
    return int(std::ceil(double(over) / perCharacter));
}

bool GiveFeedbackViewModel::isAllowedFormUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

void GiveFeedbackViewModel::submitFeedback(std::function<void(const FeedbackResult&)> completion)
{
    const QUrl url(giveFeedbackSurveyURL, QUrl::StrictMode);
    if (!isAllowedFormUrl(url)) {
        FeedbackResult result;
        result.errorText = giveFeedbackSurveyURL.isEmpty()
            ? QStringLiteral("no feedback form address")
            : QStringLiteral("the feedback form address is not https: %1").arg(giveFeedbackSurveyURL);
        // On this path the completion runs before submitFeedback returns, so the caller's own
        // state must be ready before the call.
        if (completion)
            completion(result);
        return;
    }
    platform::UrlRequest request;
    request.url = url;
    request.timeoutInterval = requestTimeout;
    request.cachePolicy = platform::UrlRequest::CachePolicy::reloadIgnoringLocalAndRemoteCacheData;
    request.httpMethod = "POST";
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.httpBody = httpBody();

    platform::UrlSession* session = platform::UrlSession::ephemeral();
    session->dataTask(request,
        [completion](const QByteArray&, const std::optional<platform::HttpUrlResponse>& response,
            const std::optional<platform::UrlSessionError>& error) {
            FeedbackResult result;
            // A response takes precedence over an error. A status outside 200 to 299 counts as
            // undelivered but keeps its code; without a response statusCode stays 0.
            if (response) {
                std::fputs((response->description() + QLatin1Char('\n')).toUtf8().constData(), stdout);
                std::fflush(stdout);
                result.statusCode = response->statusCode;
                result.delivered = response->statusCode >= 200 && response->statusCode < 300;
                if (!result.delivered)
                    result.errorText = QStringLiteral("the service answered %1").arg(response->statusCode);
            } else {
                result.errorText = error ? error->localizedDescription : QStringLiteral("no answer");
            }
            if (completion)
                completion(result);
        });
    session->finishTasksAndInvalidate();
}

} // namespace feedback
