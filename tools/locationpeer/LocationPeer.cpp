/*
 * Drives one account for location sharing from text commands and reports what happens as printed
 * lines. The constructor shows a window hosting a controller, turns sign-in state, share
 * invitations, share ends and location messages into lines through notification observers, and
 * starts a 0.2-second poll that reports moved share markers and a loaded snapshot. start() only
 * asks the IM manager to sign in; "ready" follows from the notification. Location messages are
 * remembered by id so that a later show-location can build their cell, tap its snapshot once the
 * poll has reported it, and report the viewer that opens.
 */
#include "locationpeer/LocationPeer.h"

#include "chat/location/cells/LocationShareMsgCell.h"
#include "chat/location/cells/ShapedImageView.h"
#include "chat/location/map/MapView.h"
#include "chat/location/screens/MyAnnotation.h"
#include "chat/location/screens/ShareLocationViewController.h"
#include "chat/location/screens/UserLocationViewController.h"

#include "app/navigation/ZarvoViewController.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <sstream>

namespace N = ImNotifications;

LocationPeer::LocationPeer(QObject* parent) : QObject(parent) {
    window_ = new toolkit::Window;
    host_ = new ZarvoViewController;
    window_->setRootViewController(host_);
    window_->makeKeyAndVisible();
    auto& center = base::NotificationCenter::defaultCenter();
    // Every observer is registered with this object as owner, so the destructor's one
    // removeObserver call drops them all; ready_ is never cleared, so "ready" is printed only the
    // first time the manager reaches kReady.
    center.addObserver(N::kAppWorkStateChange, [this](const base::Notification&) {
        if (!ready_ && KX_IMManager::sharedInstance()->appWorkState() == KX_IMManager::kReady) {
            ready_ = true;
            say("ready");
        }
    }, this);
    center.addObserver(N::kBeignShareLocation, [this](const base::Notification& note) {
        // When the notification's object is not a string the chat is empty and the line ends in a
        // space.
        const std::string chat = note.object.is_string() ? note.object.get<std::string>() : std::string();
        say("invited " + note.userInfo.value("shareId", std::string()) + " " + chat);
    }, this);
    center.addObserver(N::kQuitShareLocation, [this](const base::Notification& note) {
        say("quit " + (note.object.is_string() ? note.object.get<std::string>() : std::string()));
    }, this);
    center.addObserver(N::kEndShareLocation, [this](const base::Notification&) { say("ended"); }, this);
    center.addObserver(N::kNotificationMessageUpdate, [this](const base::Notification& note) {
        MessagePtr message = N::messageOf(note);
        // Only messages of type 16 are kept; a later update with the same id replaces the stored
        // one. The extension information is printed when present, otherwise the message text.
        if (!message || message->messageType != 16) return;
        locations_[message->messageId()] = message;
        say("location " + message->messageId() + " " +
            (message->extendInformation.empty() ? message->message : message->extendInformation));
    }, this);
    toolkit::DelayedCalls::every(this, 0.2, [this] { watchMarkers(); });
}

// Observers and the poll are removed before the window is deleted, so no notification or timer
// reaches this object after the window is gone.
LocationPeer::~LocationPeer() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    toolkit::DelayedCalls::cancelAll(this);
    delete window_;
}

// Flushing after each line lets a process reading through a pipe see every event as it happens
// instead of when the buffer fills.
void LocationPeer::say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void LocationPeer::start(const std::string& user, const std::string& password) {
    KX_IMManager::sharedInstance()->loginWithUserName(user, password);
}

void LocationPeer::watchMarkers() {
    // A marker is printed only when its seven-decimal text changes; the first lookup of a jid
    // creates an empty entry that never matches, so each participant's first position is always
    // printed.
    if (share_) {
        for (const std::string& jid : share_->participants()) {
            auto annotation = share_->annotationForUserId(jid);
            if (!annotation) continue;
            char text[96];
            std::snprintf(text, sizeof text, "%.7f %.7f", annotation->coordinate().latitude,
                          annotation->coordinate().longitude);
            if (lastMarkers_[jid] == text) continue;
            lastMarkers_[jid] = text;
            say("marker " + jid + " " + text);
        }
    }
    // The snapshot is reported once per cell, the first time its image is wider than 300 pixels;
    // snapshotTold_ also releases the pending tap in showLocation.
    if (cell_ && !snapshotTold_ && cell_->imageView()->image().width() > 300) {
        snapshotTold_ = true;
        const QImage image = cell_->imageView()->image();
        say("snapshot " + cell_->message()->messageId() + " " + std::to_string(image.width()) + "x" +
            std::to_string(image.height()));
    }
}

// A blank line gives an empty verb and is ignored; whatever follows the verb is read by its own
// branch.
void LocationPeer::command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "join") {
        std::string shareId, chat;
        in >> shareId >> chat;
        // The share screen is created on the first join only; a later join presents the same
        // screen again, and its shareId and chat are not passed to it.
        if (!share_) {
            share_ = new ShareLocationViewController;
            share_->setUserId(chat);
            share_->setShareLocationId(shareId);
            share_->setKeeper(host_);
        }
        host_->presentViewController(share_, false);
    } else if (verb == "close") {
        if (share_) share_->closeBtnHandle();
    } else if (verb == "hide") {
        if (share_) share_->smallBtnHandle();
    } else if (verb == "png") {
        std::string path;
        // The path is the rest of the line after leading blanks, so it may contain spaces.
        std::getline(in >> std::ws, path);
        save(QString::fromStdString(path));
    } else if (verb == "show-location") {
        std::string id;
        in >> id;
        showLocation(id);
    } else if (verb == "logout") {
        KX_IMManager::sharedInstance()->quitLogin();
    } else if (verb == "exit") {
        QCoreApplication::quit();
    } else if (!verb.empty()) {
        say("error unknown command " + verb);
    }
}

void LocationPeer::showLocation(const std::string& messageId) {
    auto found = locations_.find(messageId);
    if (found == locations_.end()) {
        say("error no location message " + messageId);
        return;
    }
    // Any presented screen is dismissed first, because the tap below waits until nothing is
    // presented.
    if (host_->presentedViewController()) host_->dismissViewControllerAnimated(false);
    cell_ = new LocationShareMsgCell("Cell 16 1");
    cell_->setParent(host_->view());
    cell_->setGeometry(0, 80, host_->view()->width(), 170);
    cell_->setFrameWidth(host_->view()->width());
    cell_->setChatType(1);
    cell_->setDelegate(this);
    cell_->setOwerViewController(host_);
    cell_->setMessage(found->second);
    cell_->refreshUI();
    cell_->show();
    snapshotTold_ = false;
    // A tap on the snapshot, once it is there: the viewer on the place.
    toolkit::DelayedCalls::every(this, 0.2, [this] {
        // Repeats every 0.2 s until the snapshot has been reported and nothing is presented, then
        // taps once, cancels itself by its name, and inspects the presented screen a second later;
        // no viewer, or one without annotations, gives an error line.
        if (!snapshotTold_ || host_->presentedViewController()) return;
        cell_->tapHandle();
        toolkit::DelayedCalls::cancel(this, "tap-snapshot");
        toolkit::DelayedCalls::after(this, 1.0, [this] {
            auto* viewer = dynamic_cast<UserLocationViewController*>(host_->presentedViewController());
            if (!viewer || viewer->mapView()->annotations().empty()) {
                say("error no viewer");
                return;
            }
            const LocationCoordinate2D pinned = viewer->mapView()->annotations().front()->coordinate();
            char text[128];
            std::snprintf(text, sizeof text, "viewer %.6f %.6f ", pinned.latitude, pinned.longitude);
            say(text + viewer->dispalyName());
        });
    }, "tap-snapshot");
}

void LocationPeer::save(const QString& path) {
    // The whole window is grabbed; QImage::save picks the image format from the path's suffix.
    const QImage picture = window_->grab().toImage();
    if (picture.save(path)) {
        say("saved " + path.toStdString());
    } else {
        say("error cannot save " + path.toStdString());
    }
}
