#include "platform/InstanceChannel.h"

#include "log/Log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// Arguments travel as one length-prefixed block; anything larger is refused.
constexpr qint64 maximumMessage = 1 << 20;

} // namespace

InstanceChannel::InstanceChannel(QString name, QObject* parent)
    : QObject(parent)
    , name_(std::move(name))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultName(const QString& bundleIdentifier, const QString& dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(
        (canonical.isEmpty() ? QDir::cleanPath(dataFolder) : canonical).toUtf8(), QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    const QString fileName
        = bundleIdentifier + "-" + QString::number(::getuid()) + "-" + QString::fromLatin1(hash);
    // The session's own runtime folder (only this user can enter it); the
    // temporary folder where the session has none, or where the runtime
    // folder's path is too long for a socket's address.
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        folders << runtime;
    folders << QDir::tempPath() << QStringLiteral("/tmp");
    QString name;
    for (const QString& folder : folders) {
        name = QDir(folder).filePath(fileName);
        if (qsizetype(QFile::encodeName(name).size()) < qsizetype(sizeof(sockaddr_un::sun_path)))
            break;
    }
    return name;
}

bool InstanceChannel::sendToRunningInstance(
    const QStringList& arguments, const QString& workingDirectory, int timeoutMs)
{
    // Only a socket of this user's is a running instance of ours: one that
    // another user left under the same name in a shared folder gets nothing.
    const QFileInfo socketFile(name_);
    if (socketFile.isAbsolute() && socketFile.exists() && socketFile.ownerId() != ::getuid()) {
        LOG_ERROR("the socket {} for other starts belongs to another user", name_);
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << arguments << workingDirectory;
    QDataStream framed(&socket);
    framed << quint32(block.size());
    socket.write(block);
    socket.flush();
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written || socket.bytesToWrite() == 0;
}

bool InstanceChannel::listen()
{
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) {
        // A socket left behind by a program that ended without cleaning up.
        QLocalServer::removeServer(name_);
        if (!server->listen(name_)) {
            LOG_ERROR("cannot listen for other starts of the application: {}", server->errorString());
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() < qint64(sizeof(quint32)))
                    return;
                QDataStream in(socket);
                quint32 size = 0;
                const QByteArray header = socket->peek(sizeof(quint32));
                QDataStream headerStream(header);
                headerStream >> size;
                if (size > maximumMessage) {
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < qint64(sizeof(quint32)) + size)
                    return;
                in >> size;
                const QByteArray block = socket->read(size);
                QStringList arguments;
                QString workingDirectory;
                QDataStream blockStream(block);
                blockStream >> arguments >> workingDirectory;
                // Handed on after this handler has returned: a receiver may ask
                // the user something in a nested event loop, in which the second
                // start hangs up and this socket is deleted.
                QMetaObject::invokeMethod(
                    this,
                    [this, arguments = std::move(arguments), workingDirectory = std::move(workingDirectory)] {
                        emit argumentsReceived(arguments, workingDirectory);
                    },
                    Qt::QueuedConnection);
            });
        }
    });
    server_ = server;
    return true;
}

} // namespace platform
