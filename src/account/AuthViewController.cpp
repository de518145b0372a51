#include "account/AuthViewController.h"

#include "engine/service/ServiceErrors.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace account {
namespace {

std::function<void()>& developerScreenOpener()
{
    static std::function<void()> opener;
    return opener;
}

QString messageOf(const rx::Error& error)
{
    if (const auto* engineError = error.as<ReactiveTessalyError>()) {
        if (engineError->code() == ReactiveTessalyError::CredentialsRefused)
            return platform::localized("The e-mail address or password you entered is incorrect.");
        if (engineError->code() == ReactiveTessalyError::NoNetworkSignIn)
            return platform::localized("You are not connected to the internet.");
    }
    return QString::fromStdString(error.what());
}

} // namespace

void AuthViewController::setDeveloperScreenOpener(std::function<void()> opener)
{
    developerScreenOpener() = std::move(opener);
}

const QString& AuthViewController::developerText()
{
    static const QString text = QStringLiteral("developer1234");
    return text;
}

void AuthViewController::loadView()
{
    auto* view = new QWidget;
    auto* outer = new QVBoxLayout(view);
    outer->addStretch(1);
    auto* form = new QFormLayout;
    usernameField = new QLineEdit(view);
    usernameField->setAccessibleName(platform::localized("E-mail address"));
    passwordField = new QLineEdit(view);
    passwordField->setEchoMode(QLineEdit::Password);
    passwordField->setAccessibleName(platform::localized("Password"));
    form->addRow(platform::localized("E-mail address"), usernameField);
    form->addRow(platform::localized("Password"), passwordField);
    outer->addLayout(form);
    signInButton = new QPushButton(platform::localized("Sign In"), view);
    signInButton->setAutoDefault(true);
    outer->addWidget(signInButton, 0, Qt::AlignCenter);
    outer->addStretch(2);
    connect(usernameField, &QLineEdit::returnPressed, this, [this] { usernameOnAction(); });
    connect(passwordField, &QLineEdit::returnPressed, this, [this] { signIn(); });
    connect(signInButton, &QPushButton::clicked, this, [this] { signIn(); });
    setView(view);
}

void AuthViewController::usernameOnAction()
{
    if (usernameField->text().toLower() == developerText()) {
        if (developerScreenOpener())
            developerScreenOpener()();
        usernameField->clear();
        return;
    }
    QPointer<QLineEdit> password = passwordField;
    platform::mainAfter(0.1, [password] {
        if (password)
            password->setFocus();
    });
}

void AuthViewController::signIn()
{
    if (!userViewModel)
        return;
    const QString name = usernameField->text().trimmed();
    const QString password = passwordField->text();
    if (name.isEmpty() || password.isEmpty())
        return;
    userViewModel->pendingEmailToSave.accept(name);
    userViewModel->_signingIn.accept(true);
    signInButton->setEnabled(false);
    signInBag_ = rx::DisposeBag();
    QPointer<AuthViewController> self = this;
    userViewModel->user->signIn(name, password)
        .observeOn(rx::MainScheduler::instance())
        .subscribe(
            [self](float progress) {
                if (self)
                    self->userViewModel->_progress.accept(progress);
            },
            [self](const rx::Error& error) {
                if (!self)
                    return;
                self->userViewModel->_signingIn.accept(false);
                self->signInButton->setEnabled(true);
                LOG_DEBUG("sign-in failed: {}", error.what());
                self->presentError(self, platform::localized("Sign In Failed"), messageOf(error));
            },
            [self] {
                if (self)
                    self->signInButton->setEnabled(true);
            })
        .disposed(signInBag_);
}

void TOSViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* text
        = new QLabel(platform::localized("Please read and accept the terms of use to continue."), view);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(text);
    acceptButton = new QPushButton(platform::localized("Accept"), view);
    acceptButton->setAutoDefault(true);
    layout->addWidget(acceptButton, 0, Qt::AlignCenter);
    layout->addStretch(1);
    connect(acceptButton, &QPushButton::clicked, this, [this] { accept(); });
    setView(view);
}

void TOSViewController::viewDidAppear()
{
    if (acceptButton)
        acceptButton->setFocus();
}

void TOSViewController::accept()
{
    if (!userViewModel)
        return;
    userViewModel->_hasAcceptedTOS.accept(true);
    userViewModel->acceptTOSAction().execute();
}

} // namespace account
