/*
 * Runs a one-line edit screen. The opener sets the title, type, current value and delegate before
 * pushing; viewWillAppear fills and focuses the field; onDone reports the value and pops. guard_
 * and guarded_ together decide whether the delegate may still be called.
 */
#include "profile/info/InfoEditViewController.h"

#include "profile/info/InfoEditViewControllerDelegate.h"

#include "general/categories/UIColorUtility.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TextField.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

InfoEditViewController::InfoEditViewController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("InfoEditViewController"));
}

void InfoEditViewController::setNavTitle(const QString& title)
{
    // Kept so that viewDidLoad can apply it again when it was set before the view loaded.
    navTitle_ = title;
    setTitle(title);
}

void InfoEditViewController::setDelegate(InfoEditViewControllerDelegate* delegate, QObject* guard)
{
    delegate_ = delegate;
    guard_ = guard;
    // guarded_ separates "no guard given" from "guard given and since destroyed"; guard_ is null
    // in both cases.
    guarded_ = guard != nullptr;
}

void InfoEditViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(navTitle_);
    field_ = new toolkit::TextField(view());
    field_->setObjectName(QStringLiteral("infoTextField"));
    field_->setFont(toolkit::Fonts::systemFont(15));
    field_->setBorderStyle(toolkit::TextField::BorderStyle::None);
    field_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 3px; padding: 0 6px; background: white; }")
                              .arg(UIColorUtility::spectralColorGrayColor().name()));
    auto* done = new toolkit::BarButtonItem(QString::fromUtf8("完成"), [this] { onDone(); });
    done->setObjectName(QStringLiteral("doneButton"));
    navigationItem()->setRightBarButtonItem(done);
    layoutSubviews();
}

void InfoEditViewController::layoutSubviews()
{
    // The field keeps 10 on each side, so a width of 375 gives a field 355 wide at 10,30.
    if (field_) toolkit::setFrame(field_, 10, 30, width() - 20, 30);
}

void InfoEditViewController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    // The text is reset to placeholder_ on every appearance, so anything typed and then left with
    // the back button is dropped. field_ must already exist here, which holds once the view has
    // loaded.
    field_->setText(placeholder_);
    field_->becomeFirstResponder();
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void InfoEditViewController::viewWillDisappear(bool animated)
{
    ZarvoViewController::viewWillDisappear(animated);
    field_->resignFirstResponder();
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void InfoEditViewController::onDone()
{
    // Without a guard, the delegate is called whenever one is set; with a guard, only while the
    // guarded object lives.
    if (delegate_ && (!guarded_ || guard_)) {
        const base::Value info{{"type", type_}, {"value", field_ ? field_->text().toStdString() : std::string()}};
        delegate_->infoEditViewControllerWillBackWithInfo(*this, info);
    }
    // Pops whether or not the delegate was told.
    if (toolkit::NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}
