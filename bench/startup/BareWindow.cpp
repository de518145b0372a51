// The floor of the start-up benchmark: a bare Qt Widgets window with a search
// field that answers a keystroke with a list, carrying the application's
// start-up probe.

#include "app/probe/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    app::StartupProbe::markNow("launch");
    QApplication application(argc, argv);
    app::StartupProbe::markNow("application");
    app::StartupProbe::installFromEnvironment();
    QWidget window;
    window.resize(1200, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setObjectName(QStringLiteral("librarySearch"));
    auto* answer = new QLabel(&window);
    answer->setObjectName(QStringLiteral("searchFieldDropDownResults"));
    answer->hide();
    layout->addWidget(field);
    layout->addWidget(answer);
    layout->addStretch();
    QObject::connect(field, &QLineEdit::textEdited, answer, [answer](const QString& text) {
        answer->setText(text);
        answer->show();
    });
    window.show();
    return application.exec();
}
