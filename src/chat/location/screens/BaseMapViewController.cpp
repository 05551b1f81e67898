/*
 * The base screen of the map screens. viewDidLoad builds the title label, the Back item, the
 * full-size map view and the geographic search in that order, and each init does nothing when its
 * object already exists. The first viewDidAppear moves the map to kStartRect without animation and
 * then calls hookAction once, tracked by isFirstAppear_. Back pops the screen and then detaches
 * the map and the search from this controller; the destructor detaches them again.
 */
#include "chat/location/screens/BaseMapViewController.h"

#include "chat/location/map/MapView.h"
#include "chat/location/search/GeoSearch.h"

#include "app/seams/MapServices.h"
#include "app/urls/JumpURLHandle.h"

#include "toolkit/core/Frame.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>

BaseMapViewController::BaseMapViewController(QWidget* parent) : ZarvoMsgBaseVC(parent) {}

BaseMapViewController::~BaseMapViewController() {
    // Both delegates are cleared first so neither object calls back into a controller that is
    // being destroyed.
    if (search_) search_->setDelegate(nullptr);
    if (mapView_) mapView_->setDelegate(nullptr);
}

ClassPtr BaseMapViewController::classInfo() {
    static const ClassPtr cls =
        std::make_shared<ClassInfo>(kClassName, ZarvoMsgBaseVC::classInfo(), [] { return new BaseMapViewController; });
    return cls;
}

void BaseMapViewController::viewDidLoad() {
    ZarvoMsgBaseVC::viewDidLoad();
    // The flag is reset on every load, so a reloaded view shows the start region and runs
    // hookAction again.
    isFirstAppear_ = true;
    initTitle(title());
    initBaseNavigationBar();
    initMapView();
    initSearch();
}

void BaseMapViewController::initTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName("titleLabel");
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->adjustSize();
    navigationItem()->setTitleView(label);
}

void BaseMapViewController::initBaseNavigationBar() {
    // Back goes through the virtual returnAction, so a derived screen's override runs.
    navigationItem()->setLeftBarButtonItem(new toolkit::BarButtonItem("Back", [this] { returnAction(); }));
}

void BaseMapViewController::initMapView() {
    if (mapView_) return;
    mapView_ = new MapView(view());
    // The frame is set here from the view's current size; layoutSubviews keeps it matching later.
    toolkit::setFrame(mapView_, QRectF(QPointF(0, 0), view()->size()));
    mapView_->setDelegate(this);
}

void BaseMapViewController::initSearch() {
    if (search_) return;
    search_ = std::make_unique<GeoSearch>(MapServices::apiKey());
    search_->setDelegate(this);
}

void BaseMapViewController::layoutSubviews() {
    // The map covers the view unless a derived screen places it.
    if (mapView_ && mapView_->parentWidget() == view()) toolkit::setFrame(mapView_, QRectF(QPointF(0, 0), view()->size()));
}

void BaseMapViewController::viewDidAppear(bool animated) {
    ZarvoMsgBaseVC::viewDidAppear(animated);
    if (!isFirstAppear_) return;
    // The start region is applied before hookAction runs, so the hook already sees it.
    if (mapView_) mapView_->setVisibleMapRect(kStartRect, false);
    isFirstAppear_ = false;
    hookAction();
}

void BaseMapViewController::returnAction() {
    // Without a navigation controller nothing is popped, but the map and the search are still
    // cleared.
    if (toolkit::NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
    clearMapView();
    clearSearch();
}

void BaseMapViewController::clearMapView() {
    if (!mapView_) return;
    mapView_->setShowsUserLocation(false);
    // The current list of annotations is passed, so every annotation is removed.
    mapView_->removeAnnotations(mapView_->annotations());
    mapView_->removeOverlays();
    mapView_->setDelegate(nullptr);
}

void BaseMapViewController::clearSearch() {
    if (search_) search_->setDelegate(nullptr);
}

QString BaseMapViewController::getApplicationName() {
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

std::optional<QString> BaseMapViewController::getApplicationScheme() {
    // The program answers its own scheme (the desktop entry opens its links).
    const QString scheme = QString::fromUtf8(JumpURLHandle::kScheme);
    // An empty scheme constant gives nullopt, so no caller builds a link with an empty scheme.
    if (scheme.isEmpty()) return std::nullopt;
    return scheme;
}
