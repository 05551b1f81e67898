#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "chat/location/geo/LocationCoordinate2D.h"
#include "chat/location/map/MapViewDelegate.h"

#include "base/Notification.h"

#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class MapAnnotationView;
class MapImageButton;
class MapView;
class MyAnnotation;
class ProgressHUD;
class QLabel;
class QScrollArea;

// The live location share screen: every participant of a share as a marker
// with head image and heading on the map, a strip of head images with a
// count at the top, and the user's own position sent to the others after
// each fix (then a pause of 5 s).
//
// How a chat screen opens it (its "共享位置" entry, its join bar, a tapped
// invitation row):
//
//     auto* share = new ShareLocationViewController;
//     share->setUserId(chatJid);               // a user or a room
//     share->setShareLocationId(shareId);      // to join; leave unset to start a share
//     share->setKeeper(chatScreen);            // the chat keeps and re-presents it
//     chatScreen->presentViewController(share, true);
//
// Loading starts the share (a new share id and the start message) or joins
// it (a join to every participant the IM manager knows of). "Close" leaves
// the share (a quit to each participant) and dismisses; "hide" only
// dismisses: presenting the kept instance again resumes the positions.
class ShareLocationViewController : public ZarvoViewController, public MapViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* kLocatingText = "正在定位，请稍后...";
    static constexpr const char* kLocateFailedText = "定位失败...";
    static constexpr double kFixPause = 5;

    explicit ShareLocationViewController(QWidget* parent = nullptr);
    ~ShareLocationViewController() override;

    const std::string& userId() const { return userId_; }
    void setUserId(const std::string& userId) { userId_ = userId; }
    const std::string& shareLocationId() const { return shareLocationId_; }
    void setShareLocationId(const std::string& shareId) { shareLocationId_ = shareId; }

    // GCJ-02 and BD-09 (CoordinateConverter).
    static LocationCoordinate2D getBaiduFromGaodeForLocationCoordinate(const LocationCoordinate2D& coordinate);
    static LocationCoordinate2D getGaodeFromBaiduForLocationCoordinate(const LocationCoordinate2D& coordinate);

    // Sends one own position (BD-09) to the share's participants.
    void sendShareLocationMsgWithLatitude(double latitude, double longitude, double headingDirection);

    // The notifications of the IM manager.
    void joinShareLocationMsg(const base::Notification& note);
    void updateShareLocationMsg(const base::Notification& note);
    void quitShareLocationMsg(const base::Notification& note);

    // The buttons and taps.
    void closeBtnHandle();
    void smallBtnHandle();
    void myLctBtnHandle();
    void tapGesHandle(int tag);
    void selectAnnotationForUserId(const std::string& userId);

    // The heading the location manager read (true degrees).
    void locationManagerDidUpdateHeading(double trueHeading);

    // What the screen shows, for the chat screens and tests.
    MapView* mapView() const { return mapView_; }
    std::shared_ptr<MyAnnotation> annotationForUserId(const std::string& jid) const;
    // The participants in the strip's order (the order they came).
    std::vector<std::string> participants() const;
    QLabel* userCountLabel() const { return userCountLabel_; }
    QScrollArea* userListView() const { return userListView_; }
    QWidget* topBand() const { return topBand_; }
    MapImageButton* myLctBtn() const { return myLctBtn_; }
    ProgressHUD* progressHUD() const { return progressHUD_; }
    std::optional<double> currentHeading() const { return currentHeading_; }
    bool isHeadingUpdating() const { return headingUpdating_; }
    // The cached marker view of a participant.
    MapAnnotationView* markerViewForUserId(const std::string& jid) const;

    ProgressHUD* progressHUDWithText(const QString& text);
    void closeHUD();
    // Shows the overlay with a text, under the band.
    void showHUD(const QString& text);
    void startUpdateUserLocation();
    void stopUpdateUserLocation();
    void refreshUserList();

    // Portrait only.
    bool shouldAutorotate() const override { return true; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

    // MapViewDelegate
    void mapViewDidUpdateUserLocation(MapView& mapView, const UserLocation& location) override;
    void mapViewDidFailToLocateUser(MapView& mapView, const QString& error) override;
    MapAnnotationView* mapViewViewForAnnotation(MapView& mapView, const MapAnnotationPtr& annotation) override;

private:
    void initMapView();
    void initNavBar();
    void initMyLocationBtn();
    void initLocationManager();
    void startShare();
    void joinShare();
    std::vector<std::string> shareUsers() const;
    std::shared_ptr<MyAnnotation> addParticipant(const std::string& jid, const LocationCoordinate2D& at,
                                                 double headingDirection);
    void turnMarker(const std::string& jid, double degrees);

    std::string userId_;
    std::string shareLocationId_;
    MapView* mapView_ = nullptr;
    bool locationManager_ = false;
    bool headingUpdating_ = false;
    std::optional<double> currentHeading_;
    // participant jid -> annotation, in the order they came
    std::vector<std::pair<std::string, std::shared_ptr<MyAnnotation>>> annotationsDic_;
    std::map<std::string, QPointer<MapAnnotationView>> antViewsDic_;
    QWidget* topBand_ = nullptr;
    MapImageButton* closeBtn_ = nullptr;
    MapImageButton* smallBtn_ = nullptr;
    QScrollArea* userListView_ = nullptr;
    QLabel* userCountLabel_ = nullptr;
    ProgressHUD* progressHUD_ = nullptr;  // a child of the view
    bool sysIdleTimerDisabled_ = false;
    MapImageButton* myLctBtn_ = nullptr;
};
