#pragma once

// The engine's own settings (developer and test switches such as
// "CatalogueFolder", "ReachabilityOverride", "SpeechVoice"): texts kept in
// the application's user defaults, beside its other preferences. Read on
// the main thread.

#include <QString>

namespace engine {

// The text stored under key; "" when there is none, not a text, or no
// application object exists yet.
QString engineSetting(const QString& key);

} // namespace engine
