#pragma once

// The sheet that creates a highlighter or edits one of the user's own: ten
// colour buttons, a name (the colour's brand name when left empty) and a
// public flag. It checks its input and hands the result to its delegate.

#include "engine/session/KRAppConfig.h"
#include "platform/ViewController.h"
#include "reader/highlighters/ManageHighlightersProtocol.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace shell {
class AppConfiguration;
}
namespace toolkit {
class BasicButton;
}

namespace highlighters {

class AddHighlighterViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "AddHighlighterViewController";
    // The colour number of each button position.
    static constexpr std::array<KRHighlighterColorEnum, 10> colors { 5, 3, 2, 1, 0, 4, 9, 7, 6, 8 };

    explicit AddHighlighterViewController(QObject* parent = nullptr);

    std::weak_ptr<ManageHighlightersProtocol> delegate;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    HighlighterList existingHighlighters;
    std::shared_ptr<KRHighlighter> highlighter;

    // Drops the view; the next view() loads it afresh (the colour selection
    // is the controller's and stays).
    void reloadView();
    // Fills the sheet from the highlighter being edited.
    void loadHighlighter();
    void radioButtonClicked(QObject* sender);
    void selectColor(int position);
    void save();
    void cancel();
    // After the slide: the name field takes the focus.
    void didSlide();

    std::optional<int> selectedButton() const { return selectedButton_; }
    const std::vector<toolkit::BasicButton*>& colorButtons() const { return colorButtons_; }
    QLineEdit* nameField() const { return highlightNameTextField_; }
    QCheckBox* publicCheckBox() const { return publicCheckBox_; }
    toolkit::BasicButton* saveButton() const { return saveButton_; }
    toolkit::BasicButton* cancelButton() const { return cancelButton_; }

protected:
    void loadView() override;

private:
    void setupColorButtons();
    void setupColorButton(int position);
    void updateColorButton(int position);
    void setPlaceholder(KRHighlighterColorEnum color);

    QGroupBox* colorsGroupBox_ = nullptr;
    std::vector<toolkit::BasicButton*> colorButtons_;
    QLineEdit* highlightNameTextField_ = nullptr;
    QCheckBox* publicCheckBox_ = nullptr;
    QLabel* privateLabel_ = nullptr;
    toolkit::BasicButton* saveButton_ = nullptr;
    toolkit::BasicButton* cancelButton_ = nullptr;
    std::optional<int> selectedButton_;
};

} // namespace highlighters
