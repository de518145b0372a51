#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

// The coded error of every engine stream (sign-in, library refresh, downloads,
// version checks, redirects). Always carries an English message text.
class ReactiveTessalyError : public std::exception {
public:
    // Codes the application maps or shows.
    static constexpr std::int32_t CredentialsRefused = 466; // sign-in refused
    static constexpr std::int32_t NoNetworkRefresh = 1001; // library refresh offline
    static constexpr std::int32_t NoNetwork = 1002; // download, version check, print, redirect offline
    static constexpr std::int32_t NoNetworkSignIn = 1005; // sign-in offline
    static constexpr std::int32_t BookNotInCatalogue = 1010;
    static constexpr std::int32_t DownloadFailed = 1011;
    static constexpr std::int32_t StorageFailure = 1012;
    static constexpr std::int32_t MalformedData = 1013;
    static constexpr std::int32_t PrintRangeRefused = 1014;
    // Ours: an operation that needs a signed-in user ran without one.
    static constexpr std::int32_t NotSignedIn = 1015;
    // Ours: a sign-in refused without a check after repeated failures for
    // the account.
    static constexpr std::int32_t TooManyAttempts = 1016;

    ReactiveTessalyError(std::int32_t code, QString message);

    std::int32_t code() const { return code_; }
    const QString& message() const { return message_; }
    // "<message> (<code>)", as shown to the user when nothing maps the code.
    QString localizedDescription() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::int32_t code_;
    QString message_;
    std::string what_;
};

// Failures of single sign-on link processing.
class SSOError : public std::exception {
public:
    enum class Case : int {
        Generic = 1,
        NotSignedIn = 2,
        LinkExpired = 3,
        OtherService = 4,
        Malformed = 5,
    };

    explicit SSOError(Case c);

    Case kind() const { return case_; }
    int code() const { return static_cast<int>(case_); }
    QString message() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Case case_;
    std::string what_;
};
