/*
 * A screen named and titled after the screen it stands for, with a "nothing yet" label built in
 * the light text colour when its view loads.
 */
#include "app/seams/PlaceholderScreen.h"

#include "general/categories/UIColorUtility.h"
#include "toolkit/core/Fonts.h"

#include <QLabel>

PlaceholderScreen::PlaceholderScreen(const QString& kind, const QString& title, QWidget* parent)
    : ZarvoViewController(parent), kind_(kind) {
    setTitle(title);
    setObjectName(kind);
}

void PlaceholderScreen::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    label_ = new QLabel(QString::fromUtf8(kNothingYet), view());
    label_->setObjectName("nothingYetLabel");
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(toolkit::Fonts::systemFont(15));
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, UIColorUtility::zarvoTextLightColor());
    label_->setPalette(p);
}

void PlaceholderScreen::layoutSubviews() {
    // The null check covers layout before viewDidLoad has made the label; once it exists, the
    // label fills the screen.
    if (label_) label_->setGeometry(0, 0, width(), height());
}
