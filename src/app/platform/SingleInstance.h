#pragma once
#include <QObject>
#include <QString>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running client per user and data folder: the first start listens on a
// local socket in the user's runtime folder (named after its data folder);
// a later start (a zarvo:// link opened from the desktop) hands its links to
// the running one over that socket and ends, so no two clients ever work on
// the same store. A socket left by a client that died is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket for the application's data folder (base::AppHome::root()).
    SingleInstance();
    // The socket at `socketPath` (tests).
    explicit SingleInstance(QString socketPath);
    ~SingleInstance() override;

    // True when another instance runs and took `links` (this one should end);
    // false when this one is now the running instance and listens.
    bool handOverOrListen(const QStringList& links);
    // What a later start hands over (its links, perhaps none: the start
    // itself asks for the window) arrives here, on the main thread; what
    // arrived before a handler was set is handed to it when it is set.
    void setHandOverHandler(std::function<void(const QStringList& links)> handler);

    QString socketPath() const { return socketPath_; }
    static QString socketPathForDataFolder(const QString& folder);

private:
    bool handOver(const QStringList& links);
    void accept();

    QString socketPath_;
    QLocalServer* server_ = nullptr;
    std::function<void(const QStringList&)> handler_;
    QList<QStringList> early_;
};
