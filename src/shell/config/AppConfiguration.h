#pragma once

#include "engine/session/KRAppConfig.h"
#include "shell/config/BrandedButton.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace shell {

// The brand settings as the rest of the application reads them, and the
// answers the reading engine gets. Values read from the brand file are public
// fields named after their keys; the few that the engine also asks for are
// reached through the engine's calls (serviceTarget(), brandKey(),
// savedPreferOfflineDeepLinks(), flashcardsEnabled(), appAnalytics()).
class AppConfiguration : public KRAppConfig {
public:
    AppConfiguration();
    ~AppConfiguration() override;

    QString brand;
    QString companyName;
    QString urlScheme;
    bool wrenEnabled = false;
    bool shopNowEnabled = false;
    bool assignmentsEnabled = false;
    bool appearanceEnabled = false;
    QString bookLinkingUrlSchemes;
    QString bookLinkingUrlHostnames;
    QString signInLogo;
    QString signInLogoLoader;
    QString signInLogoAbout;
    bool signInShowWebview = false;
    bool signInSkipTermsOfService = false;
    bool signInEnableAccountCreation = false;
    bool signInEnableSupportLink = false;
    bool onboardingEnabled = false;
    QString helpHeroImage;
    bool helpEnableSupportArticles = false;
    bool helpEnableSupportEmail = false;
    bool helpEnableSupportPhone = false;
    bool helpEnableFeedback = false;
    QString mainMenuLogo;
    bool mainMenuShowPoweredByKRX = false;
    std::vector<BrandedButton> mainMenuButtons;
    QImage libraryDefaultBookCover;
    QImage emptyLibraryImage;
    QImage emptyResultsImage;
    QImage emptyBookmarksImage;
    QImage emptyFlashcardsImage;
    QImage noteImage;
    QImage bookmarkImage;
    QImage searchImage;
    std::vector<BrandedButton> readerBottomTabBarButtons;
    std::vector<BrandedButton> readerLeftTabBarButtons;
    bool expandBottomTabBar = false;
    // Theme palettes: colours 1 to 10 at index 0 to 9.
    std::array<QColor, 10> themeColorsA;
    QColor defaultThemeColorA;
    std::array<QColor, 10> themeColorsB;
    QColor defaultThemeColorB;
    std::array<QColor, 10> themeColorsC;

    // Colour n (1 to 10) of a theme palette.
    QColor themeColorA(int n) const { return themeColorsA.at(std::size_t(n - 1)); }
    QColor themeColorB(int n) const { return themeColorsB.at(std::size_t(n - 1)); }
    QColor themeColorC(int n) const { return themeColorsC.at(std::size_t(n - 1)); }

    // The reading engine's version text; set once by the top coordinator.
    QString tessalyVersion;

    // Highlighter colours 0 to 9; any other value reads as "Need
    // Clarification" with the colours of 0.
    QString highlighterColorName(KRHighlighterColorEnum color) const;
    QColor highlighterLightColor(KRHighlighterColorEnum color) const;
    QColor highlighterDarkColor(KRHighlighterColorEnum color) const;

    // KRAppConfig
    KRServiceTargetEnum serviceTarget() const override { return serviceTarget_; }
    QString brandKey() const override { return brandKey_; }
    QString bundleName() const override;
    QString shortVersionString() const override;
    QString sideLoadFolderPath() const override;
    QStringList defaultHighlighterNames() const override;
    std::vector<KRHighlighterColorEnum> defaultHighlighterColors() const override;
    QString defaultHighlighterLabel() const override;
    QStringList highlighterLightColorTable() const override;
    QStringList highlighterDarkColorTable() const override;
    QString emptyTextSetting() const override { return {}; }
    bool savedPreferOfflineDeepLinks() const override { return savedPreferOfflineDeepLinks_; }
    QStringList bookLinkingURLSchemeList() const override;
    QStringList bookLinkingURLHostnameList() const override;
    std::shared_ptr<KRAppAnalytics> appAnalytics() const override { return appAnalytics_; }
    bool flag15() const override { return false; }
    bool flag16() const override { return false; }
    bool flag17() const override { return true; }
    QString selectImageText() const override;
    bool flashcardsEnabled() const override { return flashcardsEnabled_; }

    // Setters for the values the engine asks for (the file reader and tests).
    void setServiceTarget(KRServiceTargetEnum target) { serviceTarget_ = target; }
    void setBrandKey(const QString& key) { brandKey_ = key; }
    void setSavedPreferOfflineDeepLinks(bool prefer) { savedPreferOfflineDeepLinks_ = prefer; }
    void setFlashcardsEnabled(bool enabled) { flashcardsEnabled_ = enabled; }

    // The first URL scheme the bundle declares, or "".
    static QString bundleURLScheme();

private:
    KRServiceTargetEnum serviceTarget_ = KRServiceTargetEnum::production;
    QString brandKey_;
    bool savedPreferOfflineDeepLinks_ = true;
    bool flashcardsEnabled_ = false;
    std::shared_ptr<KRAppAnalytics> appAnalytics_;
};

} // namespace shell
