#pragma once

// The sheet that takes one of the user's own highlighters away: the Delete
// tab deletes it, the Merge tab merges it into another own highlighter
// chosen in a pop-up. The decision goes to the delegate.

#include "platform/ViewController.h"
#include "reader/highlighters/ManageHighlightersProtocol.h"
#include "rx/DisposeBag.h"

#include <QImage>

#include <memory>

class QComboBox;
class QLabel;

namespace shell {
class AppConfiguration;
}
namespace toolkit {
class BasicButton;
}

namespace highlighters {

class RemoveHighlighterViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "RemoveHighlighterViewController";

    explicit RemoveHighlighterViewController(QObject* parent = nullptr);

    std::weak_ptr<ManageHighlightersProtocol> delegate;
    std::shared_ptr<HighlighterListViewModel> highlighterListViewModel;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::shared_ptr<KRHighlighter> highlighter;
    // The subscription to the own highlighters; replaced before each showing.
    rx::DisposeBag highlightDisposeBag;

    void reloadView();
    void selectOption(bool deleteOption);
    void loadHighlighter();
    void bindHighlighters();
    void confirm();
    void cancel();

    bool mergeIntoHighlighter() const { return mergeIntoHighlighter_; }
    const HighlighterList& mergeTargets() const { return highlighters_; }
    toolkit::BasicButton* deleteOptionButton() const { return deleteOptionButton_; }
    toolkit::BasicButton* mergeOptionButton() const { return mergeOptionButton_; }
    toolkit::BasicButton* deleteButton() const { return deleteButton_; }
    toolkit::BasicButton* cancelButton() const { return cancelButton_; }
    QComboBox* mergePopUpButton() const { return mergePopUpButton_; }
    QLabel* mergeLabel() const { return mergeLabel_; }
    QLabel* confirmationText() const { return confirmationText_; }
    QLabel* colorImageView() const { return colorImageView_; }

protected:
    void loadView() override;

private:
    void showTargets(const HighlighterList& own);

    QWidget* tabContainerBox_ = nullptr;
    toolkit::BasicButton* deleteOptionButton_ = nullptr;
    toolkit::BasicButton* mergeOptionButton_ = nullptr;
    toolkit::BasicButton* deleteButton_ = nullptr;
    QLabel* colorImageView_ = nullptr;
    QLabel* mergeLabel_ = nullptr;
    QComboBox* mergePopUpButton_ = nullptr;
    QLabel* confirmationText_ = nullptr;
    toolkit::BasicButton* cancelButton_ = nullptr;
    HighlighterList highlighters_;
    bool mergeIntoHighlighter_ = false;
};

} // namespace highlighters
