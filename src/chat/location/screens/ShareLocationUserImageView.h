#pragma once
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <string>

namespace toolkit {
class ImageView;
}

// The marker of one participant of a live location share: the head image in
// a pin-shaped background, with a location dot and a heading arrow below it
// that turn with the participant's heading. It stands in the annotation's
// view with its frame (-31.5, -82, 63, 92) around the annotated point, so
// that the dot's centre lies 4.5 points above the point.
//
// The dot and the arrow turn on a carrier (userLctBgView) about the dot's
// centre; the turned arrow reaches below the marker's 92 points, so the
// view is a little taller (kHeight) and draws outside nothing.
class ShareLocationUserImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 63;
    static constexpr double kHeight = 102;
    // The frame of the marker around the annotated point.
    static QRectF markerFrame() { return {-31.5, -82, kWidth, 92}; }

    // initWithUserId: the participant's bare jid.
    ShareLocationUserImageView(std::string userId, QWidget* parent = nullptr);

    const std::string& userId() const { return userId_; }
    // A participant's head image (the default one when none is cached).
    static QImage headImageOf(const std::string& jid);
    // Turns the dot and the arrow to `degrees`, clockwise from north on
    // screen, in 0.3 s.
    void updateDirectionTo(double degrees);
    double direction() const { return direction_; }
    // The carrier's frame in the marker and the point it turns about.
    QRectF carrierFrame() const { return {21.5, 58.5, 20, 29}; }
    QPointF carrierAnchor() const { return {31.5, 77.5}; }
    // The resource names of the dot and the arrow.
    const QString& dotImageName() const { return dotName_; }
    const QString& headingImageName() const { return headingName_; }
    toolkit::ImageView* userHeadImgView() const { return userHeadImgView_; }
    toolkit::ImageView* userHeadBgImgView() const { return userHeadBgImgView_; }
    QWidget* userLctBgView() const { return userLctBgView_; }

private:
    class Carrier;
    void initUI();

    std::string userId_;
    toolkit::ImageView* userHeadBgImgView_ = nullptr;
    toolkit::ImageView* userHeadImgView_ = nullptr;
    QWidget* userLctBgView_ = nullptr;
    QString dotName_;
    QString headingName_;
    double direction_ = 0;
    uint64_t turning_ = 0;
};
