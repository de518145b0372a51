#pragma once

#include "shell/config/AppConfiguration.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace shell {

// The brand configuration read from the bundle resource <name>.json.
class JSONAppConfiguration : public AppConfiguration {
public:
    // Reads the bundle resource; any failure shows the fatal-error alert and
    // ends the program.
    static std::shared_ptr<JSONAppConfiguration> load(const QString& name);

    // Reads the bundle resource; throws BrandConfigurationError.
    static std::shared_ptr<JSONAppConfiguration> read(const QString& name);
    // Builds the configuration from the file's bytes; throws
    // BrandConfigurationError.
    static std::shared_ptr<JSONAppConfiguration> parse(const QByteArray& data, const QString& name);

    // The palette every theme colour gets with the development service.
    static const std::array<const char*, 10>& developmentPalette();

private:
    JSONAppConfiguration() = default;
};

// Replaces the palette entries that follow the asset catalogue by the
// catalogue's colours, where it has them.
void applyNamedColors();

} // namespace shell
