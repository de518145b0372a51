#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QFile;
class QWidget;

namespace app {

// A development measure of the launch. When the environment variable
// READING_DESK_STARTUP_MARKS names a file, the moments the launch reaches are
// appended to that file, one line "<name> <nanoseconds>" each, on the
// system's monotonic clock (the clock every process of the machine shares):
//   "window"    the first frame of a window;
//   "library"   the first frame that shows the library's search field; one
//               keystroke is then given to the field;
//   "answered"  the first frame that shows the field's answer to it (its
//               drop-down list);
//   "page"      the first frame of a book's page;
//   "question"  a question (a message box) shown; with the variable
//               READING_DESK_STARTUP_ANSWER set to "default", the probe
//               answers it with its default button on the next turn, as a
//               user would (the start after an unclean exit asks to reopen
//               the books that were open).
// Before the probe is installed, mark() notes the early steps ("launch" as
// the launch begins, "application" once the application object exists).
// Nothing is installed or written without the variable.
class StartupProbe final : public QObject {
public:
    // The object names of the watched views.
    struct Names {
        QString field = QStringLiteral("librarySearch");
        QString answer = QStringLiteral("searchFieldDropDownResults");
        QString page = QStringLiteral("pageDocument");
    };
    static constexpr const char* variable = "READING_DESK_STARTUP_MARKS";
    static constexpr const char* answerVariable = "READING_DESK_STARTUP_ANSWER";

    // Installs a probe on the application when the variable is set; call once
    // the application object exists.
    static void installFromEnvironment(Names names);
    static void installFromEnvironment() { installFromEnvironment(Names {}); }

    // Appends one mark now, when the variable names a file.
    static void mark(const char* name, std::int64_t at);
    static void markNow(const char* name) { mark(name, now()); }

    // Now on the monotonic clock, in nanoseconds.
    static std::int64_t now();

    StartupProbe(const QString& path, Names names, QObject* parent);
    ~StartupProbe() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void note(const char* name);
    void giveKeystroke(QWidget* field);
    void answer(QObject* watched);

    QFile* file_;
    Names names_;
    bool window_ = false;
    bool library_ = false;
    bool answered_ = false;
    bool page_ = false;
    bool answers_ = false;
};

} // namespace app
