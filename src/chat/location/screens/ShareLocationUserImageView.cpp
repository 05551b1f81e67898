/*
 * Builds one share participant's map marker: a round head image in a pin background, plus a
 * carrier widget that paints the location dot and heading arrow turned about a fixed anchor.
 * initUI picks the own or friend dot and arrow images by comparing the user id with the manager's
 * last jid, and creates each child once. updateDirectionTo animates direction_ along the shorter
 * arc. Each animation step repaints the carrier, whose paintEvent reads direction() and the image
 * names back from the marker.
 */
#include "chat/location/screens/ShareLocationUserImageView.h"

#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"

#include <QPainter>

#include <cmath>

// The dot and the arrow, drawn turned about the dot's centre. The widget
// covers the circle they sweep; what it draws stays at the carrier's frame.
class ShareLocationUserImageView::Carrier : public QWidget {
public:
    // Taps pass through the carrier to the views below it. Its frame is a 40-point square centred
    // on the anchor (31.5, 77.5), which gives (11.5, 57.5, 40, 40).
    Carrier(ShareLocationUserImageView* marker) : QWidget(marker), marker_(marker) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QPointF anchor = marker->carrierAnchor();
        toolkit::setFrame(this, QRectF(anchor.x() - 20, anchor.y() - 20, 40, 40));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Maps the anchor into carrier coordinates: (31.5, 77.5) minus (11.5, 57.5) gives (20,
        // 20), the square's centre, so the rotation turns about the dot's centre.
        const QPointF anchor = marker_->carrierAnchor() - toolkit::frame(this).topLeft();
        p.translate(anchor);
        p.rotate(marker_->direction());
        // The carrier's own frame, with the anchor at (0.5, 19/29) of it.
        const QPointF origin(-10, -19);
        auto& bundle = toolkit::ImageBundle::shared();
        // The dot is 20×20 at y 9 to 29, so its centre (10, 19) is the anchor and it only spins in
        // place. The 18×18 arrow sits at the top of the 20×29 frame, so it swings around the dot.
        p.drawImage(QRectF(origin + QPointF(0, 9), QSizeF(20, 20)), bundle.image(marker_->dotImageName()));
        p.drawImage(QRectF(origin + QPointF(1, 0), QSizeF(18, 18)), bundle.image(marker_->headingImageName()));
    }

private:
    ShareLocationUserImageView* marker_;
};

// Falls back to the bundled "default_header" image whenever the manager's header image converts to
// a null QImage.
QImage ShareLocationUserImageView::headImageOf(const std::string& jid) {
    QImage image = QtImGraphics::imageOf(KX_IMManager::sharedInstance()->getUserHeaderImageByUserId(jid));
    return image.isNull() ? toolkit::ImageBundle::shared().image("default_header") : image;
}

ShareLocationUserImageView::ShareLocationUserImageView(std::string userId, QWidget* parent)
    : QWidget(parent), userId_(std::move(userId)) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    initUI();
}

void ShareLocationUserImageView::initUI() {
    // The marker counts as the viewer's own only when its user id equals the manager's last jid.
    const bool mine = userId_ == KX_IMManager::sharedInstance()->getLastJid();
    dotName_ = mine ? "locationSharing_Icon_MySelf.png" : "locationSharing_Icon_Friend.png";
    headingName_ = mine ? "locationSharing_Icon_Myself_Heading.png" : "locationSharing_Icon_Friend_Heading.png";
    // Each child is created only when its pointer is still null, so running initUI again adds no
    // duplicates.
    if (!userHeadBgImgView_) {
        userHeadBgImgView_ = new toolkit::ImageView(toolkit::ImageBundle::shared().image("locationSharing_Member_bg.png"), this);
        toolkit::setFrame(userHeadBgImgView_, QRectF(0, 0, 63, 63));
    }
    if (!userHeadImgView_) {
        userHeadImgView_ = new toolkit::ImageView(userHeadBgImgView_);
        userHeadImgView_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
        userHeadImgView_->setCornerRadius(20);
        userHeadImgView_->setImage(headImageOf(userId_));
        // Makes a 40×40 head centred at (30.5, 28) inside the 63×63 background. A radius of 20
        // turns it into a circle.
        toolkit::setFrame(userHeadImgView_, QRectF(30.5 - 20, 28 - 20, 40, 40));
    }
    // The carrier is created last, so it stacks above the head views.
    if (!userLctBgView_) userLctBgView_ = new Carrier(this);
}

void ShareLocationUserImageView::updateDirectionTo(double degrees) {
    // NaN or infinite headings become 0, keeping direction_ finite.
    if (!std::isfinite(degrees)) degrees = 0;
    // A new turn cancels the running one and starts from wherever direction_ has got to.
    toolkit::Animator::cancel(turning_);
    const double from = direction_;
    // The short way round.
    double delta = std::fmod(degrees - from, 360.0);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    // Over 0.3 s, t runs 0 to 1 with ease-in-out, so direction_ moves from `from` to from + delta.
    turning_ = toolkit::Animator::animate(this, 0.3, toolkit::Animator::Curve::EaseInOut, [this, from, delta](double t) {
        direction_ = from + delta * t;
        userLctBgView_->update();
    });
}
