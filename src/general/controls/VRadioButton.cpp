/*
 * Draws a button with a round mark that turns on and off when tapped. It keeps a process-wide
 * registry from group id to the buttons made with that id. A tap that turns a button on quietly
 * unchecks the other checked buttons found under its current group id, then tells the delegate. A
 * tap that turns it off only tells the delegate. Each button removes itself from the registry when
 * it is destroyed.
 */
#include "general/controls/VRadioButton.h"

#include "general/categories/UIImageBrom.h"
#include "toolkit/core/GuiThread.h"

#include <QPainter>

#include <map>

namespace {

std::map<QString, QList<VRadioButton*>>& registry()
{
    // The static is created on first use, so any button made during static setup still finds the
    // registry.
    static std::map<QString, QList<VRadioButton*>> groups;
    return groups;
}

}  // namespace

VRadioButton::VRadioButton(VRadioButtonDelegate* delegate, const QString& groupId, QWidget* parent)
    : QAbstractButton(parent),
      delegate_(delegate),
      markNormal_(UIImageBrom::imageWithName("radio_unchecked.png")),
      markSelected_(UIImageBrom::imageWithName("radio_checked.png")),
      groupId_(groupId),
      registeredId_(groupId)
{
    TK_REQUIRE_GUI_THREAD();
    // The button registers under the id it was given at construction; registeredId_ keeps that key
    // for removal.
    registry()[registeredId_].append(this);
    connect(this, &QAbstractButton::clicked, this, &VRadioButton::onTap);
}

VRadioButton::~VRadioButton()
{
    auto it = registry().find(registeredId_);
    if (it == registry().end()) return;
    it->second.removeAll(this);
    // A group left empty is erased, so unused ids do not pile up.
    if (it->second.isEmpty()) registry().erase(it);
}

QList<VRadioButton*> VRadioButton::buttonsInGroup(const QString& groupId)
{
    auto it = registry().find(groupId);
    // Returns a copy, so buttons that change state during a loop over it do not disturb the loop.
    return it == registry().end() ? QList<VRadioButton*>() : it->second;
}

void VRadioButton::setChecked(bool checked)
{
    selected_ = checked;
    checked_ = checked;
    update();
}

void VRadioButton::onTap()
{
    selected_ = !selected_;
    // A tap toggles the state: on turns off and off turns on.
    checked_ = selected_;
    update();
    if (!checked_) {
        if (delegate_) delegate_->didUnSelectedRadioButton(this, groupId_);
        return;
    }
    for (VRadioButton* other : buttonsInGroup(groupId_))
        if (other != this && other->checked()) other->setChecked(false);
    if (delegate_) delegate_->didSelectedRadioButton(this, groupId_);
}

QSize VRadioButton::sizeHint() const
{
    // Example: a title 14 pixels wide gives 14 + 21 = 35, so the hint is 35 wide, never less than
    // 16.
    const int titleWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + kTitleLeft;
    return QSize(std::max<int>(kMarkSide, titleWidth), std::max<int>(kMarkSide, fontMetrics().height()));
}

void VRadioButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The mark is centred vertically at the left edge, and the title starts at kTitleLeft.
    painter.drawImage(QRectF(0, (height() - kMarkSide) / 2, kMarkSide, kMarkSide),
                      selected_ ? markSelected_ : markNormal_);
    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(QRectF(kTitleLeft, 0, width() - kTitleLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }
}
