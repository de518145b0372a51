#pragma once

#include <QString>

namespace platform {

// The general pasteboard (the desktop's clipboard). Main thread.
class Pasteboard {
public:
    static Pasteboard& general();

    // Empties the pasteboard of every kind of content.
    void clearContents();
    // Replaces the content with plain text.
    void setString(const QString& text);
    // The plain text on the pasteboard; "" without any.
    QString string() const;
};

} // namespace platform
