#pragma once
#include "chat/location/screens/BaseMapViewController.h"
#include "chat/location/screens/MapAdressInfo.h"
#include "chat/location/search/MapPOI.h"
#include "chat/location/search/ReGeocodeSearch.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/lists/TableViewDataSource.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class LocationCell;
class MapImageButton;
class PointAnnotation;
class QLabel;
class QPushButton;
class UserLocationViewControllerDelegate;
namespace toolkit {
class TableView;
}

// The location picker and viewer. In send mode (plain constructor: a chat's
// "我的位置") it locates the user, lists the places around the map's centre
// from the geocoder, lets the user pick one and hands the chat a location
// message (type 16) with a snapshot of the map. In view mode (made with a
// BD-09 coordinate: a tapped location message) it shows that one place with
// a pin and its callout. Presented modally; "取消" dismisses it.
//
// The chat takes the message through sendMessage of its ZarvoMsgBaseVC
// delegate; the snapshot waits as PNG under the application setting
// "userLocationScreenshotImage" when the message arrives there.
class UserLocationViewController : public BaseMapViewController,
                                   public toolkit::TableViewDataSource,
                                   public toolkit::TableViewDelegate,
                                   public toolkit::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "UserLocationViewController";
    static constexpr const char* kScreenshotKey = "userLocationScreenshotImage";
    static constexpr double kSearchRadius = 2500;

    enum Status { kLocating = 0, kListed = 2 };

    // Send mode.
    explicit UserLocationViewController(QWidget* parent = nullptr);
    // View mode: the place at a BD-09 coordinate.
    explicit UserLocationViewController(const LocationCoordinate2D& coordinate, QWidget* parent = nullptr);
    ~UserLocationViewController() override;

    static ClassPtr classInfo();

    // Who hears of the chosen place before the message is made; not owned.
    void setLocationDelegate(UserLocationViewControllerDelegate* delegate) { locationDelegate_ = delegate; }
    UserLocationViewControllerDelegate* locationDelegate() const { return locationDelegate_; }
    // View mode: the place's name and address.
    const std::string& dispalyName() const { return dispalyName_; }
    void setDispalyName(const std::string& name) { dispalyName_ = name; }
    const std::string& dispalyAdr() const { return dispalyAdr_; }
    void setDispalyAdr(const std::string& address) { dispalyAdr_ = address; }

    static LocationCoordinate2D getBaiduFromGaodeForLocationCoordinate(const LocationCoordinate2D& coordinate);
    static LocationCoordinate2D getGaodeFromBaiduForLocationCoordinate(const LocationCoordinate2D& coordinate);

    void cancelBtnHandle();
    void sendBtnHandle();
    void currentBtnHandle();
    void searchReGeocodeWithCoordinate(const LocationCoordinate2D& coordinate);
    void reSelectAnnotationForPOI(const MapPOI& poi);
    void showAlertViewWithTitle(const QString& title, const QString& message);

    // What the screen shows, for tests.
    bool isNotSend() const { return isNotSend_; }
    int status() const { return status_; }
    int selectIndex() const { return selectIndex_; }
    const std::vector<MapPOI>& dataSource() const { return dataSource_; }
    bool hasLocation() const { return hasLocation_; }
    QLabel* tipsLabel() const { return tipsLabel_; }
    MapImageButton* myAddressBtn() const { return myAddressBtn_; }
    toolkit::TableView* mainTableView() const { return mainTableView_; }
    QPushButton* cancelButton() const { return cancelBtn_; }
    QPushButton* sendButton() const { return sendBtn_; }
    // The address text of a place: province, city, district and address of
    // the last answer when the place has an address, else its name.
    std::string addressTextOf(const MapPOI& poi) const;

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    // AlertViewDelegate
    void alertViewClickedButtonAtIndex(toolkit::AlertView& alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

    // MapViewDelegate
    void mapViewDidUpdateUserLocation(MapView& mapView, const UserLocation& location) override;
    void mapViewDidFailToLocateUser(MapView& mapView, const QString& error) override;
    void mapViewRegionWillChange(MapView& mapView, bool animated) override;
    void mapViewRegionDidChange(MapView& mapView, bool animated) override;
    MapAnnotationView* mapViewViewForAnnotation(MapView& mapView, const MapAnnotationPtr& annotation) override;
    // GeoSearchDelegate
    void onReGeocodeSearchDone(GeoSearch& search, const ReGeocodeSearchRequest& request,
                               const ReGeocodeSearchResponse& response) override;

private:
    void setTitleText(const QString& text);
    void compareWithOwnPosition(const MapPOI& poi);
    void sendChosenPlace();

    bool isNotSend_ = false;
    LocationCoordinate2D coordinate_;
    std::string dispalyName_;
    std::string dispalyAdr_;
    std::vector<MapPOI> dataSource_;
    int status_ = kLocating;
    int selectIndex_ = 0;
    bool hasLocation_ = false;
    bool isFirstRegion_ = true;
    bool isSelected_ = false;
    MapAdressInfo currentAdressInfo_;
    ReGeocodeSearchResponse addressSearchResult_;
    LocationCoordinate2D lastSearch_;
    UserLocationViewControllerDelegate* locationDelegate_ = nullptr;
    QWidget* band_ = nullptr;
    QLabel* tipsLabel_ = nullptr;
    QPushButton* cancelBtn_ = nullptr;
    QPushButton* sendBtn_ = nullptr;
    MapImageButton* myAddressBtn_ = nullptr;
    toolkit::TableView* mainTableView_ = nullptr;
    QPointer<toolkit::AlertView> locatingAlert_;
    bool sending_ = false;
};
