#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLocalServer;

namespace platform {

// Keeps one running instance of the application per session and data
// folder. The first start
// listens on a local socket that only the same user may reach; a later start
// hands its arguments (and its working folder) to it and ends.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QString name, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Hands the arguments to a running instance; false when there is none.
    bool sendToRunningInstance(
        const QStringList& arguments, const QString& workingDirectory, int timeoutMs = 1000);
    // Starts listening; false when that fails.
    bool listen();

    const QString& name() const { return name_; }

    // The socket of the application for the current user and data folder:
    // a path in $XDG_RUNTIME_DIR (the temporary folder when that is unset or
    // its path too long for a socket's address) whose name holds the user and a hash of the data folder, so
    // two sessions, or two data folders, each get their own running instance.
    static QString defaultName(const QString& bundleIdentifier, const QString& dataFolder);

signals:
    void argumentsReceived(const QStringList& arguments, const QString& workingDirectory);

private:
    QString name_;
    QPointer<QLocalServer> server_;
};

} // namespace platform
