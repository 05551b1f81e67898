/*
 * Draws the chat font size slider and turns touches into one of five sizes. The constructor builds
 * the track, five ticks, three labels and the marker, then moves the marker to the stored size.
 * layoutParts recomputes every frame from the widget's current size and runs again on each resize.
 * A press or drag is mapped by indexForX to a tick and handed to setIconFlagToIndex, which moves
 * the marker, sets the current font size to 16 + 2 × index and then calls the delegate. lastIndex_
 * links layout and selection, so choosing the tick already held does nothing.
 */
#include "profile/dressup/ZRSliderView.h"

#include "profile/common/ProfileStyle.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QMouseEvent>

ZRSliderView::ZRSliderView(const QRectF& frame, QWidget* parent)
    : QWidget(parent),
      track_(ProfileStyle::makeFilledView(this, toolkit::rgba(0x6F6F6F))),
      marker_(new toolkit::ImageView(this)),
      minLabel_(new QLabel(this)),
      standardLabel_(new QLabel(this)),
      maxLabel_(new QLabel(this))
{
    setObjectName(QStringLiteral("fontSlider"));
    track_->setObjectName(QStringLiteral("sliderTrack"));
    for (int i = 0; i < kTicks; ++i) {
        QWidget* tick = ProfileStyle::makeFilledView(this, toolkit::rgba(0x6F6F6F));
        tick->setObjectName(QStringLiteral("sliderTick%1").arg(i));
        ticks_.push_back(tick);
    }
    // The labels take the size the chat font has when the slider is made.
    labelFontSize_ = ZRCommon::sharedInstance().currentFontSize();
    // Small is two points under the current size and big six over: at 18 the labels use 16, 18 and
    // 24.
    struct LabelLook {
        QLabel* label;
        const char* name;
        const char* key;
        double fontSize;
    } labels[] = {{minLabel_, "minFlagLabel", "font_size_small", labelFontSize_ - 2},
                  {standardLabel_, "plhdrFlagLabel", "font_size_standard", labelFontSize_},
                  {maxLabel_, "maxFlagLabel", "font_size_big", labelFontSize_ + 6}};
    for (const LabelLook& look : labels) {
        look.label->setObjectName(QString::fromUtf8(look.name));
        look.label->setText(ProfileStyle::text(look.key));
        look.label->setFont(toolkit::Fonts::systemFont(look.fontSize));
        look.label->setAlignment(Qt::AlignCenter);
        ProfileStyle::setTextColor(look.label, Qt::black);
    }
    marker_->setObjectName(QStringLiteral("iconFlagImgView"));
    marker_->setImage(UIImageBrom::imageWithName("dynamicfontprogress.png"));
    toolkit::setFrame(this, frame);
    layoutParts();
    // lastIndex_ starts at 0, so for a stored size on tick 0 the next call returns at once:
    // layoutParts has already put the marker there and nothing is written. Any other tick is moved
    // to and its size written as the current size; no delegate is set yet, so none is told.
    lastIndex_ = 0;
    setIconFlagToIndex(indexForSize(ZRCommon::sharedInstance().storedFontSize()));
}

void ZRSliderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ZRSliderView::layoutParts()
{
    const QRectF bounds = toolkit::frame(this);
    const double w = bounds.width();
    const double h = bounds.height();
    // The track is inset 30 on each side and sits 20 below the middle, with ticks a quarter of its
    // width apart: a 360-wide view gives a 300-wide track, a step of 75 and tick 2 at x 180.
    toolkit::setFrame(track_, 30, h / 2 + 20, std::max(0.0, w - 60), 1);
    const QRectF track = toolkit::frame(track_);
    const float s = static_cast<float>(track.width() / 4);
    for (int i = 0; i < kTicks; ++i) toolkit::setFrame(ticks_[static_cast<size_t>(i)], 30 + i * s, track.top() - 5, 1, 11);
    // Each label is centred over a tick (small on 0, standard on 1, big on 4) with a minimum
    // width, 65 above the track.
    const std::pair<QLabel*, std::pair<int, double>> labels[] = {
        {minLabel_, {0, 30}}, {standardLabel_, {1, 60}}, {maxLabel_, {4, 30}}};
    for (const auto& [label, place] : labels) {
        // Wide enough for its text at any size.
        const double width = std::max(place.second, static_cast<double>(label->sizeHint().width()));
        const double cx = 30 + place.first * s;
        toolkit::setFrame(label, cx - width / 2, track.top() - 50 - 15, width, 30);
    }
    toolkit::setFrame(marker_, track.left() + lastIndex_ * (track.width() / 4) - 20, track.center().y() - 20, 40, 40);
    marker_->raise();
}

// Example: 20 gives 2, 21 gives 2 and 24 gives 4; 26 gives 5, which setIconFlagToIndex ignores.
int ZRSliderView::indexForSize(float size) { return static_cast<int>((size - 16) / 2); }

double ZRSliderView::step() const { return static_cast<float>(toolkit::frame(track_).width() / 4); }

QRectF ZRSliderView::trackFrame() const { return toolkit::frame(track_); }

void ZRSliderView::setIconFlagToIndex(int index)
{
    // A stored size below 16 gives a negative tick: the marker stays.
    if (index > 4 || index < 0 || index == lastIndex_) return;
    lastIndex_ = index;
    const QRectF track = toolkit::frame(track_);
    QRectF marker = toolkit::frame(marker_);
    marker.moveCenter(QPointF(track.left() + index * (track.width() / 4), marker.center().y()));
    toolkit::setFrame(marker_, marker);
    // The size is written before the delegate runs, so the delegate can read the new value.
    ZRCommon::sharedInstance().setCurrentFontSize(static_cast<float>(16 + 2 * index));
    if (delegate_) delegate_->sliderViewDidChangeSelectedValue(*this, index);
}

int ZRSliderView::indexForX(double x) const
{
    const double s = step();
    // Adding half a step rounds to the nearest tick. With the track at x 30 and a step of 75, x
    // 100 gives 107.5 / 75 → 1, x 67.5 gives exactly 75 → 1, and x 368 gives 375.5 → 5 → -1.
    // Anything left of the track clamps to 0.
    const double offset = s / 2 + (x - toolkit::frame(track_).left());
    if (offset < 0) return 0;
    const int index = static_cast<int>(offset / s);
    return index > 4 ? -1 : index;
}

void ZRSliderView::mousePressEvent(QMouseEvent* event)
{
    const int index = indexForX(event->position().x());
    if (index >= 0) setIconFlagToIndex(index);
}

// Mouse tracking is off by default in Qt, so moves arrive only while a button is held, and a drag
// steps the marker through each tick it crosses.
void ZRSliderView::mouseMoveEvent(QMouseEvent* event) { mousePressEvent(event); }
