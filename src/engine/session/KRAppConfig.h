#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace platform {
class NotificationCenter;
}

// Colour of a highlighter: 0–9; names and colours come from the application.
using KRHighlighterColorEnum = int;

// Which book service the application talks to: 0 development, 1 production.
// The embedded service treats both alike, except that development reads the
// "DevelopmentCatalogueFolder" setting first when it is set.
enum class KRServiceTargetEnum : int { development = 0, production = 1 };

// Usage events the engine reports to the application's analytics sink.
class KRAppAnalytics {
public:
    virtual ~KRAppAnalytics() = default;
    // Main thread. The application drops names outside its vocabulary.
    virtual void logTessalyEvent(const QString& name, const std::map<QString, QString>& parameters) = 0;
};

// The application's brand configuration as the engine reads it (on the main
// thread, once at session creation; sideLoadFolderPath at every scan).
class KRAppConfig {
public:
    virtual ~KRAppConfig() = default;

    // The centre the engine posts its notifications on: the default centre.
    virtual platform::NotificationCenter& getNotificationCenter() const;
    virtual KRServiceTargetEnum serviceTarget() const = 0;
    virtual QString brandKey() const = 0;
    virtual QString bundleName() const = 0;
    virtual QString shortVersionString() const = 0;
    virtual QString sideLoadFolderPath() const = 0;
    virtual QStringList defaultHighlighterNames() const = 0;
    virtual std::vector<KRHighlighterColorEnum> defaultHighlighterColors() const = 0;
    virtual QString defaultHighlighterLabel() const = 0;
    // The light and the dark "#rrggbb" text of each highlighter colour, by
    // colour number 0–9; highlighters answer these texts as they stand. A
    // table of fewer than ten gives the engine's own colours.
    virtual QStringList highlighterLightColorTable() const { return {}; }
    virtual QStringList highlighterDarkColorTable() const { return {}; }
    virtual QString emptyTextSetting() const = 0;
    virtual bool savedPreferOfflineDeepLinks() const = 0;
    virtual QStringList bookLinkingURLSchemeList() const = 0;
    virtual QStringList bookLinkingURLHostnameList() const = 0;
    virtual std::shared_ptr<KRAppAnalytics> appAnalytics() const = 0;
    virtual bool flag15() const = 0;
    virtual bool flag16() const = 0;
    virtual bool flag17() const = 0;
    virtual QString selectImageText() const = 0;
    virtual bool flashcardsEnabled() const = 0;
};
