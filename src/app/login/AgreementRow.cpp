/*
 * Builds a fixed 258 by 18 row from a checkable image button, a grey label and a blue flat link
 * button. Each button forwards its click to a callback supplied by the owner. The check button's
 * state is the row's only state, and isAgreed reads it.
 */
#include "app/login/AgreementRow.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QLabel>
#include <QPushButton>

AgreementRow::AgreementRow(const QString& agreeText, const QString& termsTitle, std::function<void()> onToggle,
                           std::function<void()> onTerms, QWidget* parent)
    : QWidget(parent), agree_(new QPushButton(this)) {
    setObjectName("agreementRow");
    agree_->setObjectName("agreeButton");
    agree_->setCheckable(true);
    // Starts ticked, so a new row counts as agreed until the user clicks the box.
    agree_->setChecked(true);
    QIcon box;
    // The Off pixmap shows while the box is unchecked and the On pixmap while it is checked, so
    // the icon follows the check state with no extra code.
    box.addPixmap(QPixmap::fromImage(UIImageBrom::imageWithName("checkbox_normal")), QIcon::Normal, QIcon::Off);
    box.addPixmap(QPixmap::fromImage(UIImageBrom::imageWithName("checkbox_click")), QIcon::Normal, QIcon::On);
    agree_->setIcon(box);
    agree_->setIconSize(QSize(18, 18));
    agree_->setStyleSheet("QPushButton { border: none; background: transparent; }");
    // Qt flips a checkable button's state before it emits clicked, so onToggle already sees the
    // new state through isAgreed. An empty callback is skipped.
    connect(agree_, &QPushButton::clicked, this, [onToggle] {
        if (onToggle) onToggle();
    });
    auto* label = new QLabel(agreeText, this);
    label->setObjectName("agreeLabel");
    label->setFont(toolkit::Fonts::systemFont(14));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, UIColorUtility::spectralColorGrayBlueColor());
    label->setPalette(p);
    auto* terms = new QPushButton(termsTitle, this);
    terms->setObjectName("agreementButton");
    terms->setFont(toolkit::Fonts::systemFont(14));
    terms->setStyleSheet(QString("QPushButton { color: %1; border: none; background: transparent; text-align: left; }")
                             .arg(UIColorUtility::spectralColorBlueColor().name()));
    connect(terms, &QPushButton::clicked, this, [onTerms] {
        if (onTerms) onTerms();
    });
    // The box takes x 0–18, the label 23–123 and the link 128–258, so the row ends exactly at
    // kWidth.
    toolkit::setFrame(agree_, 0, 0, 18, 18);
    toolkit::setFrame(label, 23, 0, 100, 18);
    toolkit::setFrame(terms, 128, 0, 130, 18);
}

bool AgreementRow::isAgreed() const { return agree_->isChecked(); }
