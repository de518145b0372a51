#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Connection state of the machine as the engine and the application see it.
// The platform's network-information service gives the kind of connection;
// an override (the "ReachabilityOverride" setting, or setOverride() in tests)
// replaces every answer. The embedded book service runs on this machine, so
// without an override the connection never reads as none.
class Reachability {
public:
    // The first case means "no connection".
    enum class Connection { none, wifi, cellular, ethernet };

    using ListenerId = std::uint64_t;

    static Reachability& shared();

    // May be called on any thread.
    Connection connection() const;
    bool isReachable() const { return connection() != Connection::none; }
    // True for any connection that is not cellular.
    bool isConnectedToWifi() const;
    bool isCellular() const { return connection() == Connection::cellular; }

    // Replaces every answer (nullopt restores the platform's). Listeners are
    // told when the effective connection changes.
    void setOverride(std::optional<Connection> connection);
    std::optional<Connection> override() const;

    // fn runs on the thread that made the change (the main thread for the
    // platform's reports). Answers an id for removeListener.
    ListenerId addListener(std::function<void(Connection)> fn);
    void removeListener(ListenerId id);

    // "none", "wifi", "cellular", "ethernet"; nullopt for other texts.
    static std::optional<Connection> connectionFromText(const QString& text);
    static QString textFor(Connection connection);

    Reachability();
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Reports of the platform (main thread).
    void platformChanged(Connection connection);

private:
    void notifyIfChanged(Connection before);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
