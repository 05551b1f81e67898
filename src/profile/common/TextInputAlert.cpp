/*
 * Extends the toolkit alert with a text field inside its box. The constructor adds the styled
 * field. layoutBox runs the base layout, then moves every button down by the field height plus a
 * gap, puts the field where the buttons' top was, and grows and recentres the box.
 */
#include "profile/common/TextInputAlert.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/input/TextField.h"

#include <QAbstractButton>
#include <QFrame>

#include <algorithm>

namespace {
constexpr int kFieldHeight = 30;
constexpr int kFieldGap = 12;
constexpr int kInset = 16;
}  // namespace

TextInputAlert::TextInputAlert(const QString& title, const QString& message, const QString& placeholder,
                               const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : toolkit::AlertView(title, message, nullptr, cancelButtonTitle, otherButtonTitles),
      field_(new toolkit::TextField(box_))
{
    field_->setObjectName(QStringLiteral("alertTextField"));
    field_->setPlaceholderText(placeholder);
    field_->setFont(toolkit::Fonts::systemFont(14));
    field_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C7C7CC; border-radius: 4px; padding: 0 6px; background: white; }"));
    field_->show();
}

QString TextInputAlert::text() const { return field_->text(); }

void TextInputAlert::layoutBox()
{
    toolkit::AlertView::layoutBox();
    // The buttons move down to make room for the field above them.
    int buttonsTop = box_->height();
    // buttonsTop ends at the highest button's top; for example, buttons at y 120 and 160 give 120.
    for (QAbstractButton* button : buttons_) buttonsTop = std::min(buttonsTop, button->y());
    const int extra = kFieldHeight + kFieldGap;
    for (QAbstractButton* button : buttons_) button->move(button->x(), button->y() + extra);
    // The field spans the box minus a 16 inset on each side and starts 4 above the buttons' old
    // top.
    field_->setGeometry(kInset, buttonsTop - 4, box_->width() - 2 * kInset, kFieldHeight);
    const int height = box_->height() + extra;
    // The box grows by 42 (30 plus 12) and is centred vertically in the alert again.
    box_->setGeometry(box_->x(), (this->height() - height) / 2, box_->width(), height);
    // Raised so the field stays above the views the base layout placed.
    field_->raise();
}
