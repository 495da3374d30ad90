/*
 * Runs the map point picker. viewDidLoad builds the map, the zoom buttons, two reverse geocoders
 * with this page as their delegate, and the position source, then marks the app's stored position.
 * Position fixes pass through lines::followFix to the own-fix geocoder. Taps pass through
 * tapCheck_, which calls mapViewTap to name the point with tapGeocoder_. Each geocoder answer
 * recentres the map and replaces the single marker through placeMarker. stopListening runs both on
 * close and in the destructor, detaching every delegate and the position source.
 */
#include "trip/ChoosePointPage.h"

#include "lines/DemoPoiObject.h"
#include "lines/PositionSource.h"
#include "lines/MapZoomButton.h"
#include "shell/PublicMethodChrome.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

using mapkit::MapPoint;

ChoosePointPage::~ChoosePointPage() { stopListening(); }

void ChoosePointPage::viewDidLoad() {
    // seletNum_ counts the own-fix answers taken as the rider's place. It starts at zero on each
    // load, so the next own-fix answers mark kOwnTitle again.
    seletNum_ = 0;
    view()->setBackgroundColor(ui::Color::white());
    setTitle("地图选点");
    auto self = sharedAs<ChoosePointPage>();
    auto back = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    back->setBackgroundImage("back.png");
    back->setBackgroundImage("back_h.png", ui::StateHighlighted);
    back->addTarget(self, &ChoosePointPage::goBackBtnPressed, ui::ControlEvent::TouchUpInside);
    navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(back);
    PublicMethod::setWhiteBarTitle(*this);

    const double H = ui::Screen::main().bounds().height();
    zoomIn_ = lines::addZoomButton(*view(), 267, H - 256, "zoom_in", self, &ChoosePointPage::ZoomIn);
    zoomOut_ = lines::addZoomButton(*view(), 267, H - 207, "zoom_out", self, &ChoosePointPage::ZoomOut);

    mapView_ = std::make_shared<mapkit::MBMapView>(view()->bounds());
    mapView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mapView_->setDelegate(std::static_pointer_cast<mapkit::MBMapViewDelegate>(self));
    mapView_->setZoomLevel(10.0);
    view()->insertSubview(mapView_, 0);

    const auto geocoderDelegate = std::static_pointer_cast<mapkit::MBReverseGeocoderDelegate>(self);
    reverseGeocodeMgr_ = lines::makeGeocoder(geocoderDelegate);
    tapGeocoder_ = lines::makeGeocoder(geocoderDelegate);
    gpsLocation_ = lines::startPositionSource(std::static_pointer_cast<mapkit::MBLocationServiceDelegate>(self));

    // Before the app has located the rider this is the zero point.
    const MapPoint here = DemoPoiObject::sharedDemoPoiObject().pos();
    mapView_->setWorldCenter(here);
    mapView_->setWorldCenter(here, true);
    placeMarker(here, mapkit::MBIcon::kRiderPosition, kOwnTitle);
}

void ChoosePointPage::viewDidClose() { stopListening(); }

void ChoosePointPage::stopListening() {
    lines::stopPositionSource(gpsLocation_.get());
    // Null geocoders and a null map view are skipped, so this can run twice: once from
    // viewDidClose and again from the destructor.
    if (reverseGeocodeMgr_) reverseGeocodeMgr_->setDelegate({});
    if (tapGeocoder_) tapGeocoder_->setDelegate({});
    if (mapView_) mapView_->setDelegate({});
}

void ChoosePointPage::placeMarker(MapPoint pos, int icon, const std::string& title) {
    // Only one marker lives on the map at a time. The old one is removed first, so marker_ is
    // always the last one placed.
    if (marker_) mapView_->removeAnnotation(marker_);
    marker_ = std::make_shared<mapkit::MBAnnotation>(1, pos, icon, ui::Point{0.5, 0.5});
    auto style = marker_->calloutStyle();
    style.anchor = ui::Point{0.5, 0.0};
    marker_->setCalloutStyle(style);
    marker_->setTitle(title);
    mapView_->addAnnotation(marker_);
    marker_->showCallout(true);
}

// ---- Buttons

void ChoosePointPage::ZoomIn(ui::Button&) { lines::zoomBy(mapView_.get(), 1.0); }
void ChoosePointPage::ZoomOut(ui::Button&) { lines::zoomBy(mapView_.get(), -1.0); }

void ChoosePointPage::goBackBtnPressed(ui::Button&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

// ---- The rider's own position

void ChoosePointPage::onLocationUpdated(mapkit::MBLocationService& source, MapPoint position) {
    // Reports that arrive after close are dropped, so no geocoding starts for a closed page.
    if (isClosed()) return;
    lines::followFix(source, ownPoint_, seletNum_, position);
    // The own-fix geocoder is asked to name ownPoint_ as followFix left it, while the marker goes
    // to the raw fix position.
    reverseGeocodeMgr_->reverseGeocode(ownPoint_);
    placeMarker(position, mapkit::MBIcon::kRiderPosition, kOwnTitle);
}

void ChoosePointPage::onReverseGeocodeSucceeded(mapkit::MBReverseGeocoder& geocoder, MapPoint position,
                                                const std::string& name) {
    if (isClosed()) return;
    // count is read before the increment below. With seletNum_ at 0 and then 1, the first two
    // own-fix answers mark kOwnTitle with the disclosure icon and store the position app-wide. The
    // third and later ones, and every tap answer, mark the returned name instead.
    const std::uint64_t count = seletNum_;
    mapView_->setWorldCenter(position);
    mapView_->setWorldCenter(position, true);
    if (&geocoder == reverseGeocodeMgr_.get() && count <= 1) {
        // The name of the rider's first fixes: this is where the rider is.
        placeMarker(position, mapkit::MBIcon::kDisclosure, kOwnTitle);
        DemoPoiObject::sharedDemoPoiObject().setPos(position);
        ++seletNum_;
    } else {
        placeMarker(position, mapkit::MBIcon::kRiderPosition, name);
    }
}

void ChoosePointPage::onReverseGeocodeFailed(mapkit::MBReverseGeocoder&, MapPoint) {
    if (isClosed()) return;
    PublicMethod::setAlertInfo("获取位置失败", *view());
}

// ---- Taps and clicks

void ChoosePointPage::onTapped(mapkit::MBMapView&, int tapCount, MapPoint pos) {
    if (isClosed()) return;
    // tapCheck_ holds the tap and calls mapViewTap later only if the tap is one it keeps.
    tapCheck_.tapped(*this, tapCount, pos, &ChoosePointPage::mapViewTap);
}

void ChoosePointPage::mapViewTap() {
    // pointToName yields nothing for a dropped tap, so no naming query starts.
    if (const auto point = tapCheck_.pointToName()) tapGeocoder_->reverseGeocode(*point);
}

void ChoosePointPage::onAnnotationClicked(mapkit::MBMapView&, mapkit::MBAnnotation& annotation, int) {
    if (isClosed()) return;
    // Marking the click lets the pending tap check drop the tap that belongs to this same touch.
    tapCheck_.markAnnotationClick();
    annotation.showCallout(true);
    // An x of zero stands for an unlocated point, as the rider's marker is before the first fix.
    // Clicking it shows the failure alert instead of picking it.
    if (annotation.position().x == 0) {
        PublicMethod::setAlertInfo("获取位置失败", *view());
        return;
    }
    PublicMethod::setAlertInfo(annotation.title(), *view());
    // The rider's own marker only shows its title. Only a named place is handed to the delegate
    // and closes the page.
    if (annotation.title() == kOwnTitle) return;
    if (auto d = delegate_.lock()) d->setPoiToField(annotation);
    if (auto nav = navigationController()) nav->popViewController(true);
}

bool ChoosePointPage::shouldBeginGesture(mapkit::MBMapView& view) {
    // Heading 0 keeps the map north up, so tap points are used as reported without turning.
    view.setHeading(0);
    return true;
}
