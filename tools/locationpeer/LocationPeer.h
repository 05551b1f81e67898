#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"

#include "base/Notification.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class LocationShareMsgCell;
class ShareLocationViewController;
class ZarvoViewController;
namespace toolkit {
class Window;
}

// One signed-in account driven line by line: it prints what it hears and
// sees (one line per event, flushed), and runs the commands it is given.
//
// Printed: "ready" (signed in and synced), "invited <shareId> <chat jid>",
// "marker <jid> <latitude> <longitude>" (the share screen's markers, GCJ-02,
// whenever one moves), "quit <jid>", "ended", "location <id> <json>"
// (a location message arrived), "snapshot <id> <width>x<height>" (its
// cell shows the downloaded snapshot), "viewer <latitude> <longitude>
// <name>" (the viewer a tap on it opened), "saved <path>", "error <text>".
//
// Commands: "join <shareId> <chat jid>", "close" (leave the share),
// "hide", "png <path>", "show-location <id>" (the cell of a received
// location message; then a tap on its snapshot), "logout", "exit".
class LocationPeer : public QObject, public ZarvoMsgBaloonBaseCellDelegate {
    Q_OBJECT
public:
    explicit LocationPeer(QObject* parent = nullptr);
    ~LocationPeer() override;

    void start(const std::string& user, const std::string& password);
    void command(const std::string& line);

    void processEvent(int32_t, const MessagePtr&) override {}

private:
    void say(const std::string& line);
    void watchMarkers();
    void showLocation(const std::string& messageId);
    void save(const QString& path);

    toolkit::Window* window_ = nullptr;
    ZarvoViewController* host_ = nullptr;
    ShareLocationViewController* share_ = nullptr;
    LocationShareMsgCell* cell_ = nullptr;
    std::map<std::string, MessagePtr> locations_;
    std::map<std::string, std::string> lastMarkers_;
    bool ready_ = false;
    bool snapshotTold_ = false;
};
