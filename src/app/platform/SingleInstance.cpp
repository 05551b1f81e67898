#include "app/platform/SingleInstance.h"

#include "base/AppHome.h"
#include "base/Logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <utility>

namespace {

constexpr int kConnectMs = 1500;

}  // namespace

SingleInstance::SingleInstance() : SingleInstance(socketPathForDataFolder(QString::fromStdString(base::AppHome::root()))) {}

SingleInstance::SingleInstance(QString socketPath) : socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPathForDataFolder(const QString& folder) {
    // The user's runtime folder (private to the user) when the desktop has
    // one, else the data folder itself.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = folder;
    const QByteArray digest = QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return runtime + QStringLiteral("/zarvo-") + QString::fromLatin1(digest.toHex().left(16)) + QStringLiteral(".socket");
}

void SingleInstance::setHandOverHandler(std::function<void(const QStringList&)> handler) {
    handler_ = std::move(handler);
    // What arrived while the client was still starting is handed on now.
    if (handler_ && !early_.isEmpty()) {
        const QList<QStringList> early = std::exchange(early_, {});
        for (const QStringList& links : early) handler_(links);
    }
}

bool SingleInstance::handOver(const QStringList& links) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kConnectMs)) return false;
    QByteArray message;
    for (const QString& link : links) message += link.toUtf8() + '\n';
    message += '\n';  // the end of what this start hands over
    socket.write(message);
    socket.waitForBytesWritten(kConnectMs);
    // The running one answers once it has the links.
    socket.waitForReadyRead(kConnectMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::handOverOrListen(const QStringList& links) {
    QDir().mkpath(QFileInfo(socketPath_).path());
    // Two starts at once: the lock makes one of them the running one.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(5000)) BLOG(Warn, "the start lock is held: going on without it");
    if (handOver(links)) return true;
    // Nobody answers: a socket file left behind is taken over.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        BLOG(Warn, "cannot listen for later starts: " << server_->errorString().toStdString());
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
    BLOG(Info, "the running instance; later starts hand their links over");
    return false;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (!buffer->endsWith("\n\n") && *buffer != "\n") return;
            QStringList links;
            for (const QByteArray& line : buffer->split('\n'))
                if (!line.isEmpty()) links << QString::fromUtf8(line);
            BLOG(Info, "a later start handed over " << links.size() << " link(s)");
            if (handler_) handler_(links);
            else early_.append(links);
            socket->write("ok\n");
            socket->flush();
            buffer->clear();
        });
    }
}
