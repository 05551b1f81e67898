#pragma once
#include "chat/base/ZarvoMsgBaseVC.h"
#include "chat/location/geo/MapRect.h"
#include "chat/location/map/MapViewDelegate.h"
#include "chat/location/search/GeoSearchDelegate.h"

#include <QString>

#include <memory>
#include <optional>

class GeoSearch;
class MapView;

// The base of the screens that show the map: it owns the map view and the
// geographic search (both with the screen as delegate), sets up the title
// and a "Back" item, shows a fixed start region on its first appearance and
// tears the map down when the user leaves by "Back". A screen built on it
// hands its finished message to the chat screen through the delegate of
// ZarvoMsgBaseVC.
class BaseMapViewController : public ZarvoMsgBaseVC, public MapViewDelegate, public GeoSearchDelegate {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "BaseMapViewController";
    // The start region in map points (a part of the capital).
    static constexpr MapRect kStartRect{{220880104, 101476980}, 27249, 46665};

    explicit BaseMapViewController(QWidget* parent = nullptr);
    ~BaseMapViewController() override;

    static ClassPtr classInfo();

    MapView* mapView() const { return mapView_; }
    GeoSearch* search() const { return search_.get(); }
    bool isFirstAppear() const { return isFirstAppear_; }

    // Pops the screen, then clears the map and the search.
    virtual void returnAction();
    void clearMapView();
    void clearSearch();

    // The program's display name.
    static QString getApplicationName();
    // The program's own URL scheme; none when it has none.
    static std::optional<QString> getApplicationScheme();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutSubviews() override;

    void initTitle(const QString& title);
    void initBaseNavigationBar();
    void initMapView();
    void initSearch();
    // Runs once, after the first appearance.
    virtual void hookAction() {}

    // A failed search is ignored.
    void searchRequestDidFailWithError(GeoSearch& search, const ReGeocodeSearchRequest& request,
                                       const std::string& error) override {}

private:
    bool isFirstAppear_ = true;
    MapView* mapView_ = nullptr;
    std::unique_ptr<GeoSearch> search_;
};
