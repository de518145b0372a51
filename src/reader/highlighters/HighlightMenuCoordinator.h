#pragma once

// Shows a book's highlight popover when the page view wants a menu: on a
// finished selection and on a click on a highlight. The reader creates one
// per page view; what the popover cannot do itself goes to the reader's
// delegate (deleting with a question, the manage screen, flashcards, Define).

#include "engine/pageview/KRBookReaderProtocol.h"
#include "popups/AlertPresentable.h"
#include "reader/highlighters/HighlightPopoverDelegate.h"
#include "reader/highlighters/HighlightViewController.h"
#include "rx/DisposeBag.h"

#include <QPointer>

#include <memory>

namespace highlighters {

class HighlightMenuCoordinator : public HighlightPopoverDelegate,
                                 public popups::AlertPresentableProtocol,
                                 public std::enable_shared_from_this<HighlightMenuCoordinator> {
public:
    // The popover is made under owner; reader may be null.
    static std::shared_ptr<HighlightMenuCoordinator> make(std::shared_ptr<KRBookReaderProtocol> page,
        HighlightPopoverDelegate* reader, QObject* owner, bool flashcardsEnabled);
    HighlightMenuCoordinator(std::shared_ptr<KRBookReaderProtocol> page, HighlightPopoverDelegate* reader,
        QObject* owner, bool flashcardsEnabled);
    ~HighlightMenuCoordinator() override;

    HighlightViewController* popover() const { return popover_; }
    void showForSelection(const KRBookTextRange& range, std::shared_ptr<KRPopupMenuLocation> location);
    void showForHighlight(const KRHighlightToken& token, std::shared_ptr<KRPopupMenuLocation> location);
    void dismiss();

    // HighlightPopoverDelegate, forwarded to the reader where it has them.
    // Without a reader, a highlight with a note is deleted only once the
    // user confirms.
    void deleteHighlight(const KRHighlightToken& token, const KRHighlightCollection& collection) override;
    void dismissHighlightMenu() override;
    bool hidingForInteraction() const override;
    void positionHighlightMenu() override;
    void showManageHighlighters() override;
    void createFlashcard(const QString& text, std::optional<int> deck) override;

private:
    void bind();
    void show(std::optional<HighlightItem> item, std::optional<KRBookTextRange> range,
        std::shared_ptr<KRPopupMenuLocation> location);
    QPoint placement() const;

    std::shared_ptr<KRBookReaderProtocol> page_;
    HighlightPopoverDelegate* reader_;
    QPointer<HighlightViewController> popover_;
    std::shared_ptr<KRPopupMenuLocation> location_;
    bool flashcardsEnabled_;
    rx::DisposeBag bag_;
};

} // namespace highlighters
