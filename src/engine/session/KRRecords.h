/*
 * Holds the account data that the session code hands to the application as plain values. The user,
 * bridge and address classes are filled through their constructors and then only read, so a change
 * arrives as a new object. Defaulted equality compares field by field, down into the nested
 * documents and addresses, and a default-made object stands for "nothing known": false flags and
 * empty strings.
 */
#pragma once

#include <QString>

// Records of the account. Immutable values.

// A policy document of the book service: a title and an HTML body.
struct KRDocumentRecord {
    QString title;
    QString body;

    // Exact comparison of both texts: a body that differs by one blank makes the documents, and
    // any user record holding them, unequal.
    bool operator==(const KRDocumentRecord&) const = default;
};

// The acceptance flag belongs to the terms version in the same record. KRUser::getUserData sets it
// only when the accepted version equals that version, so it must not be carried over to a record
// with other terms.
class KRUserRecord {
public:
    KRUserRecord() = default;
    // Arguments are taken by value and moved into place, so a caller passing temporaries avoids
    // copying the document bodies.
    KRUserRecord(bool termsOfUseAccepted, KRDocumentRecord termsOfUse, KRDocumentRecord privacyPolicy,
        KRDocumentRecord cookiePolicy, QString termsVersion = {})
        : termsOfUseAccepted_(termsOfUseAccepted)
        , termsOfUse_(std::move(termsOfUse))
        , privacyPolicy_(std::move(privacyPolicy))
        , cookiePolicy_(std::move(cookiePolicy))
        , termsVersion_(std::move(termsVersion))
    {
    }

    bool termsOfUseAccepted() const { return termsOfUseAccepted_; }
    const KRDocumentRecord& termsOfUse() const { return termsOfUse_; }
    const KRDocumentRecord& privacyPolicy() const { return privacyPolicy_; }
    const KRDocumentRecord& cookiePolicy() const { return cookiePolicy_; }
    // Ours: the version of the terms the record describes.
    const QString& termsVersion() const { return termsVersion_; }

    bool operator==(const KRUserRecord&) const = default;

private:
    bool termsOfUseAccepted_ = false;
    KRDocumentRecord termsOfUse_;
    KRDocumentRecord privacyPolicy_;
    KRDocumentRecord cookiePolicy_;
    QString termsVersion_;
};

// Built by KRUser::getBridgeSessionRecord from the account the service returns; both flags are a
// snapshot of that answer.
class KRBridgeSessionRecord {
public:
    KRBridgeSessionRecord() = default;
    KRBridgeSessionRecord(bool hasGroups, bool hasAssets)
        : hasGroups_(hasGroups)
        , hasAssets_(hasAssets)
    {
    }

    bool hasGroups() const { return hasGroups_; }
    bool hasAssets() const { return hasAssets_; }

    bool operator==(const KRBridgeSessionRecord&) const = default;

private:
    bool hasGroups_ = false;
    bool hasAssets_ = false;
};

// The addresses of the book service; "" when unknown.
class KRNetworkLocations {
public:
    // Named fields keep the many addresses of the same type from being swapped by position. A new
    // address also needs its line in locationsJson and cachedLocations in KRUser.cpp, or it is
    // lost between runs.
    struct Urls {
        QString registration;
        QString forgotPassword;
        QString support;
        QString ssoAuth;
        QString termsOfService;
        QString privacyPolicy;
        QString cookies;
        QString classes;
        QString explore;
        QString userHelp;
        QString store;
        QString macSoftwareUpgrade;
        QString serviceSoftwareUpgrade;
        QString feedbackForm; // the feedback form's response address

        bool operator==(const Urls&) const = default;
    };

    KRNetworkLocations() = default;
    explicit KRNetworkLocations(Urls urls)
        : urls_(std::move(urls))
    {
    }

    QString getRegistrationUrl() const { return urls_.registration; }
    QString getForgotPasswordUrl() const { return urls_.forgotPassword; }
    QString getSupportUrl() const { return urls_.support; }
    QString getSsoAuthUrl() const { return urls_.ssoAuth; }
    QString getTermsOfServiceUrl() const { return urls_.termsOfService; }
    QString getPrivacyPolicyUrl() const { return urls_.privacyPolicy; }
    QString getCookiesUrl() const { return urls_.cookies; }
    QString getClassesUrl() const { return urls_.classes; }
    QString getExploreUrl() const { return urls_.explore; }
    QString getUserHelpUrl() const { return urls_.userHelp; }
    QString getStoreUrl() const { return urls_.store; }
    QString getMacSoftwareUpgradeUrl() const { return urls_.macSoftwareUpgrade; }
    QString getServiceSoftwareUpgradeUrl() const { return urls_.serviceSoftwareUpgrade; }
    QString getFeedbackFormUrl() const { return urls_.feedbackForm; }

    // Returns a reference into this object, so it must not outlive it; the getters above return
    // copies.
    const Urls& urls() const { return urls_; }
    bool operator==(const KRNetworkLocations&) const = default;

private:
    Urls urls_;
};
