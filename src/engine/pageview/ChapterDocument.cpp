#include "engine/pageview/ChapterDocument.h"

#include "engine/pageview/BookResources.h"
#include "engine/pageview/DocumentWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool isGap(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() || u == 0x2029 || u == 0x2028 || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1
        || u == 0x00AD || u == 0x200B;
}

// White space and the marks the layout adds around blocks and frames: what
// lies between a range's characters and generated text beside them.
bool isBlank(QChar c)
{
    return isGap(c) && c.unicode() != 0xFFFC;
}

} // namespace

const QStringList& fallbackFontFamilies()
{
    static const QStringList families = { QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("KacstOne"),
        QStringLiteral("DejaVu Sans") };
    return families;
}

QStringList fontFamiliesFor(int font)
{
    static const QStringList names = { QString(), QStringLiteral("Liberation Sans"), QStringLiteral("C059"),
        QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Mono"),
        QStringLiteral("OpenDyslexic") };
    if (font <= 0 || font >= names.size())
        return {};
    return QStringList { names.at(font) } + fallbackFontFamilies();
}

QFont chapterBaseFont(int font)
{
    // What the book names nothing for: the chosen family, else a serif face.
    // The families the book names were rewritten by the XHTML pass.
    QStringList families = fontFamiliesFor(font);
    if (families.isEmpty())
        families = QStringList { QStringLiteral("DejaVu Serif") } + fallbackFontFamilies();
    QFont base(families.first());
    base.setFamilies(families);
    base.setPixelSize(16);
    return base;
}

double averageCharacterWidth(int font)
{
    return std::max(1.0, QFontMetricsF(chapterBaseFont(font)).averageCharWidth());
}

QColor modeBackground(int mode)
{
    switch (mode) {
    case 1:
        return QColor(0x2F, 0x2F, 0x38);
    case 2:
        return QColor(0xE7, 0xDC, 0xD1);
    case 3:
        return QColor(0xD8, 0xE8, 0xF0);
    default:
        return QColor(0xFF, 0xFF, 0xFF);
    }
}

QColor modeText(int mode)
{
    switch (mode) {
    case 1:
        return QColor(0xE6, 0xE6, 0xE6);
    case 2:
        return QColor(0x5B, 0x46, 0x36);
    case 3:
        return QColor(0x10, 0x3A, 0x44);
    default:
        return QColor(0x11, 0x11, 0x11);
    }
}

ChapterTextDocument::ChapterTextDocument(std::shared_ptr<BookResources> resources,
    const ConvertedDocument* converted, QSizeF box, bool measureOnly)
    : resources_(std::move(resources))
    , converted_(converted)
    , box_(box)
    , measureOnly_(measureOnly)
{
}

QVariant ChapterTextDocument::loadResource(int type, const QUrl& name)
{
    if (const auto it = loaded_.constFind(name); it != loaded_.constEnd())
        return *it;
    QVariant value = load(type, name);
    if (value.isValid())
        loaded_.insert(name, value);
    return value;
}

QSize ChapterTextDocument::shownImageSize(const QString& source) const
{
    if (const auto it = converted_->images.constFind(source); it != converted_->images.constEnd())
        return it->isNull() ? QSize() : fitted(it->size());
    const auto path = BookResources::containerPath(source);
    if (!path || !resources_)
        return {};
    const QSize size = resources_->imageSize(*path);
    return size.isEmpty() ? QSize() : fitted(size);
}

QVariant ChapterTextDocument::load(int type, const QUrl& name)
{
    // Never the default loader: it would read local files and URLs.
    const QString text = name.toString();
    QImage image;
    if (const auto it = converted_->images.constFind(text); it != converted_->images.constEnd()) {
        image = *it;
    } else {
        const auto path = BookResources::containerPath(text);
        if (!path || !resources_)
            return QVariant();
        if (type == QTextDocument::StyleSheetResource) {
            const auto data = resources_->read(*path);
            return data ? QVariant(QString::fromUtf8(*data)) : QVariant();
        }
        if (type != QTextDocument::ImageResource)
            return QVariant();
        if (measureOnly_) {
            // Only its size takes part in the layout: a blank 1-bit picture
            // of the size the page would show.
            const QSize size = resources_->imageSize(*path);
            if (size.isEmpty())
                return QVariant();
            QImage stand(fitted(size), QImage::Format_Mono);
            stand.fill(0);
            return stand;
        }
        image = resources_->image(*path);
    }
    if (image.isNull())
        return QVariant();
    const QSize size = fitted(image.size());
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QSize ChapterTextDocument::fitted(QSize size) const
{
    // Images fit the page box (a little shorter, so a line fits beside one).
    const QSize box(
        std::max(16, static_cast<int>(box_.width())), std::max(16, static_cast<int>(box_.height() * 0.95)));
    if (size.width() > box.width() || size.height() > box.height())
        return size.scaled(box, Qt::KeepAspectRatio);
    return size;
}

ChapterDocument::ChapterDocument(int spineIndex, QString plainText,
    std::shared_ptr<ConvertedDocument> converted, std::shared_ptr<BookResources> resources,
    const ChapterStyle& style)
    : spineIndex_(spineIndex)
    , plainText_(std::move(plainText))
    , converted_(converted)
    , style_(style)
    , document_(std::make_unique<ChapterTextDocument>(
          std::move(resources), converted_.get(), style.pageSize, style.measureOnly))
{
    document_->setUndoRedoEnabled(false);
    document_->setDocumentMargin(0);
    document_->setDefaultFont(chapterBaseFont(style_.font));
    QTextOption option = document_->defaultTextOption();
    option.setTextDirection(converted_->rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document_->setDefaultTextOption(option);
    write();
    // Only a chapter whose style takes shares of the page width is written
    // again (at another width); any other lets go of its parsed document
    // and style sheets now.
    if (!converted_->dependsOnWidth)
        converted_->content.reset();
    buildMap();
    paginate();
}

void ChapterDocument::write()
{
    // No layout while the text goes in (it would lay out every step of the
    // writing): the one made when the pages are counted lays it out once.
    document_->setDocumentLayout(nullptr);
    converted_->writeInto(*document_, style_.pageSize.width());
    fittedImages_.clear();
    sizeImages();
    applyStyle();
    if (style_.continuous) {
        document_->setTextWidth(style_.pageSize.width());
    } else {
        document_->setPageSize(style_.pageSize);
    }
}

void ChapterDocument::moveToThread(QThread* thread)
{
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
        if (QTextLayout* layout = block.layout())
            layout->setFont(layout->font()); // drops the engines it cached
    document_->moveToThread(thread);
}

void ChapterDocument::arrive()
{
    QCoreApplication::sendPostedEvents(document_->documentLayout(), QEvent::MetaCall);
}

ChapterDocument::~ChapterDocument()
{
    // A chapter that moved here and goes before it arrived (its preparation
    // was cancelled) still has its timers' move queued: the queued call owns
    // the list of timers it carries, which a dropped call never frees.
    if (document_ && document_->thread() == QThread::currentThread())
        arrive();
}

void ChapterDocument::preloadImages(int page)
{
    if (style_.continuous || page < 0 || page >= pageCount())
        return;
    const int from = pageStarts_[static_cast<std::size_t>(page)];
    const int to = page + 1 < pageCount() ? pageStarts_[static_cast<std::size_t>(page) + 1]
                                          : document_->characterCount();
    for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() < to;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                document_->resource(
                    QTextDocument::ImageResource, QUrl(fragment.charFormat().toImageFormat().name()));
        }
}

// The book's backgrounds of boxes and floats give way to the reading
// mode's page, as its text colours give way to the mode's.
static void clearFrameBackgrounds(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        clearFrameBackgrounds(child);
        if (qobject_cast<QTextTable*>(child))
            continue; // the cells' backgrounds went with the text's
        QTextFrameFormat format = child->frameFormat();
        if (format.hasProperty(QTextFormat::BackgroundBrush)) {
            format.clearBackground();
            child->setFrameFormat(format);
        }
    }
}

void ChapterDocument::applyStyle()
{
    QTextCursor cursor(document_.get());
    cursor.select(QTextCursor::Document);
    QTextCharFormat chars;
    bool changeChars = false;
    if (style_.mode != 0) {
        chars.setForeground(modeText(style_.mode));
        chars.setBackground(Qt::NoBrush);
        changeChars = true;
    }
    if (changeChars)
        cursor.mergeCharFormat(chars);
    if (style_.lineHeight > 1.01f || style_.mode != 0) {
        QTextBlockFormat block;
        if (style_.lineHeight > 1.01f)
            block.setLineHeight(style_.lineHeight * 100.0, QTextBlockFormat::ProportionalHeight);
        if (style_.mode != 0)
            block.setBackground(Qt::NoBrush);
        cursor.mergeBlockFormat(block);
    }
    if (style_.mode != 0)
        clearFrameBackgrounds(document_->rootFrame());
}

void ChapterDocument::sizeImages()
{
    // Images with their sizes given are laid out without being decoded; a
    // page decodes only the images it paints.
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            if (image.hasProperty(QTextFormat::ImageWidth) || image.hasProperty(QTextFormat::ImageHeight))
                continue;
            // An image fragment is one object character per image.
            for (int i = 0; i < fragment.length(); ++i)
                fittedImages_.push_back({ fragment.position() + i, image.name() });
        }
    fitImages();
}

// A floated image's frame is as wide as the image.
static void sizeFloatedImages(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        sizeFloatedImages(child);
        QTextFrameFormat format = child->frameFormat();
        if (!format.hasProperty(kFloatedImageProperty))
            continue;
        for (QTextFrame::iterator it = child->begin(); !it.atEnd(); ++it) {
            const QTextBlock block = it.currentBlock();
            if (!block.isValid())
                continue;
            double width = 0;
            for (auto f = block.begin(); !f.atEnd(); ++f)
                if (f.fragment().charFormat().isImageFormat())
                    width += f.fragment().charFormat().toImageFormat().width() * f.fragment().length();
            if (width > 0 && format.width().rawValue() != width) {
                format.setWidth(QTextLength(QTextLength::FixedLength, width));
                child->setFrameFormat(format);
            }
            // The image is its line: a pitch of the text's would stand the
            // line's baseline lower and the image above the frame's top.
            if (block.blockFormat().lineHeightType() != QTextBlockFormat::SingleHeight) {
                QTextCursor cursor(block);
                QTextBlockFormat single;
                single.setLineHeight(100, QTextBlockFormat::SingleHeight);
                cursor.mergeBlockFormat(single);
            }
            break;
        }
    }
}

void ChapterDocument::fitImages()
{
    QTextCursor cursor(document_.get());
    for (const FittedImage& image : fittedImages_) {
        const QSize size = document_->shownImageSize(image.name);
        if (size.isEmpty())
            continue;
        cursor.setPosition(image.position);
        cursor.setPosition(image.position + 1, QTextCursor::KeepAnchor);
        QTextImageFormat format;
        format.setWidth(size.width());
        format.setHeight(size.height());
        cursor.mergeCharFormat(format);
    }
    sizeFloatedImages(document_->rootFrame());
}

bool ChapterDocument::relayout(const ChapterStyle& style)
{
    if (style.font != style_.font || style.lineHeight != style_.lineHeight || style.mode != style_.mode
        || style.continuous != style_.continuous || style.measureOnly != style_.measureOnly)
        return false;
    if (style.pageSize == style_.pageSize)
        return true;
    const bool widthShared = converted_->dependsOnWidth && style.pageSize.width() != style_.pageSize.width();
    style_ = style;
    document_->setBox(style_.pageSize);
    if (widthShared) {
        // The book's shares of the width are lengths in the formats: the
        // kept conversion is written again at the new width (its text is
        // the same, so the offset map stays unless the writing differs).
        const QString before = document_->toRawText();
        write();
        if (document_->toRawText() != before)
            buildMap();
        paginate();
        return true;
    }
    // The new page size first: the layout then goes lazily, and each image
    // fitted anew relays only what is laid out up to it, not the whole
    // chapter at the old size. Such a relayout ends the lazy one there, so
    // what follows the first image is laid out once more from it.
    if (style_.continuous)
        document_->setTextWidth(style_.pageSize.width());
    else
        document_->setPageSize(style_.pageSize);
    fitImages();
    if (!fittedImages_.empty()) {
        const int from = fittedImages_.front().position;
        document_->markContentsDirty(from, document_->characterCount() - from);
    }
    paginate();
    return true;
}

void ChapterDocument::buildMap()
{
    const QString raw = document_->toRawText();
    const QString& e = plainText_;
    const int en = static_cast<int>(e.size());
    const int dn = static_cast<int>(raw.size());
    offsetToPosition_.assign(static_cast<std::size_t>(en) + 1, 0);
    // Text the book's style wrote (::before, ::after) is not in the engine's
    // text: the map passes over it as over white space.
    std::vector<bool>& generated = generated_;
    generated.clear();
    if (converted_->hasGeneratedText) {
        generated.assign(static_cast<std::size_t>(dn), false);
        for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.isValid() && fragment.charFormat().hasProperty(kGeneratedTextProperty))
                    for (int p = fragment.position(); p < fragment.position() + fragment.length() && p < dn;
                         ++p)
                        generated[static_cast<std::size_t>(p)] = true;
            }
    }
    auto gapAt = [&](int at) {
        return isGap(raw.at(at)) || (!generated.empty() && generated[static_cast<std::size_t>(at)]);
    };
    int j = 0;
    auto skipGaps = [&](int at) {
        while (at < dn && gapAt(at))
            ++at;
        return at;
    };
    // Out of step (inside text the document does not show, such as an
    // element the book's style hides), a single equal character proves
    // nothing: only a run of them brings the two back in step.
    bool inStep = true;
    for (int i = 0; i < en; ++i) {
        const QChar c = e.at(i);
        // Text the document does not show sits at the gap before the next
        // shown character.
        auto unshown = [&] { return j > 0 && j <= dn && gapAt(j - 1) ? j - 1 : std::min(j, dn); };
        if (isGap(c)) {
            offsetToPosition_[static_cast<std::size_t>(i)] = inStep ? std::min(j, dn) : unshown();
            continue;
        }
        j = skipGaps(j);
        if (inStep && j < dn && raw.at(j) == c) {
            offsetToPosition_[static_cast<std::size_t>(i)] = j;
            ++j;
            continue;
        }
        // Out of step (content one side has and the other lacks): find the
        // next few characters of the engine text ahead in the document.
        QString signature;
        for (int k = i; k < en && signature.size() < 6; ++k)
            if (!isGap(e.at(k)))
                signature += e.at(k);
        int found = -1;
        for (int at = j, seen = 0; at < dn && seen < 2048; ++at) {
            if (gapAt(at))
                continue;
            ++seen;
            int matched = 0;
            for (int b = at, s = 0; b < dn && s < signature.size(); ++b) {
                if (gapAt(b))
                    continue;
                if (raw.at(b) != signature.at(s))
                    break;
                ++s;
                matched = s;
            }
            if (matched == signature.size()) {
                found = at;
                break;
            }
        }
        if (found >= 0) {
            j = found;
            offsetToPosition_[static_cast<std::size_t>(i)] = j;
            ++j;
            inStep = true;
        } else {
            offsetToPosition_[static_cast<std::size_t>(i)] = unshown();
            inStep = false;
        }
    }
    offsetToPosition_[static_cast<std::size_t>(en)] = std::max(0, document_->characterCount() - 1);
    // Keep the map non-decreasing.
    for (std::size_t i = 1; i < offsetToPosition_.size(); ++i)
        offsetToPosition_[i] = std::max(offsetToPosition_[i], offsetToPosition_[i - 1]);
}

void ChapterDocument::paginate()
{
    auto* layout = document_->documentLayout();
    const int pages = style_.continuous ? 1 : std::max(1, layout->pageCount());
    pageStarts_.assign(static_cast<std::size_t>(pages), -1);
    pageStarts_[0] = 0;
    if (!style_.continuous) {
        const double height = style_.pageSize.height();
        for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
            const QRectF rect = layout->blockBoundingRect(block);
            const QTextLayout* text = block.layout();
            for (int l = 0; l < text->lineCount(); ++l) {
                const QTextLine line = text->lineAt(l);
                const double y = rect.top() + line.y();
                const int page = std::clamp(static_cast<int>(std::floor((y + 0.5) / height)), 0, pages - 1);
                const int pos = block.position() + line.textStart();
                auto& start = pageStarts_[static_cast<std::size_t>(page)];
                if (start < 0 || pos < start)
                    start = pos;
            }
        }
        for (std::size_t p = 1; p < pageStarts_.size(); ++p)
            if (pageStarts_[p] < pageStarts_[p - 1])
                pageStarts_[p] = pageStarts_[p - 1];
    }
}

double ChapterDocument::contentHeight() const
{
    return document_->documentLayout()->documentSize().height();
}

int ChapterDocument::positionOfOffset(int offset) const
{
    const int clamped = std::clamp(offset, 0, textLength());
    return offsetToPosition_[static_cast<std::size_t>(clamped)];
}

int ChapterDocument::offsetOfPosition(int position) const
{
    // The first offset whose position is at or after the document position.
    const auto it = std::lower_bound(offsetToPosition_.begin(), offsetToPosition_.end(), position);
    return static_cast<int>(std::min<std::ptrdiff_t>(it - offsetToPosition_.begin(), textLength()));
}

int ChapterDocument::offsetOfShownPosition(int position) const
{
    // Unshown text sits at the position of the next shown character, before
    // it: the shown character is the last offset at that position.
    const auto end = offsetToPosition_.begin() + textLength();
    auto it = std::upper_bound(offsetToPosition_.begin(), end, position);
    if (it != offsetToPosition_.begin() && *(it - 1) == position)
        --it;
    return static_cast<int>(it - offsetToPosition_.begin());
}

bool ChapterDocument::holdsGeneratedText(int position, int end) const
{
    const int n = static_cast<int>(generated_.size());
    for (int p = std::max(position, 0); p < std::min(end, n); ++p)
        if (generated_[static_cast<std::size_t>(p)])
            return true;
    return false;
}

int ChapterDocument::positionOfRangeStart(int offset) const
{
    const int start = positionOfOffset(offset);
    const int n = static_cast<int>(generated_.size());
    int after = start;
    for (int p = start; p < n; ++p) {
        const bool generated = generated_[static_cast<std::size_t>(p)];
        if (!generated && !isBlank(document_->characterAt(p)))
            break;
        if (generated)
            after = p + 1;
    }
    return after;
}

int ChapterDocument::positionOfRangeEnd(int offset) const
{
    const int end = positionOfOffset(offset);
    const int n = static_cast<int>(generated_.size());
    int before = end;
    for (int p = std::min(end, n) - 1; p >= 0; --p) {
        const bool generated = generated_[static_cast<std::size_t>(p)];
        if (!generated && !isBlank(document_->characterAt(p)))
            break;
        if (generated)
            before = p;
    }
    return before;
}

int ChapterDocument::pageStartOffset(int page) const
{
    if (pageStarts_.empty())
        return 0;
    const int p = std::clamp(page, 0, pageCount() - 1);
    return p == 0 ? 0 : offsetOfPosition(pageStarts_[static_cast<std::size_t>(p)]);
}

int ChapterDocument::pageOfPosition(int position) const
{
    if (style_.continuous)
        return 0;
    const QTextBlock block = document_->findBlock(position);
    if (!block.isValid())
        return pageCount() - 1;
    const QTextLayout* text = block.layout();
    const QTextLine line = text->lineForTextPosition(position - block.position());
    const QRectF rect = document_->documentLayout()->blockBoundingRect(block);
    const double y = rect.top() + (line.isValid() ? line.y() : 0.0);
    return std::clamp(static_cast<int>(std::floor((y + 0.5) / style_.pageSize.height())), 0, pageCount() - 1);
}

int ChapterDocument::pageOfOffset(int offset) const
{
    return pageOfPosition(positionOfOffset(offset));
}

} // namespace engine
