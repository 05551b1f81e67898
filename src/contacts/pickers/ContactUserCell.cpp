/*
 * Builds and fills one recent-conversation row and keeps it current. refreshUI picks the head
 * image and name from the jid, name and kind the picker set, and notifications call refreshUI
 * again while the cell lives.
 */
#include "contacts/pickers/ContactUserCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/tree/BuddyRowParts.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/ImNotifications.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPointer>

ContactUserCell::ContactUserCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      header_(new toolkit::ImageView(ContactImages::named("default_header"), contentView())),
      name__(new QLabel(contentView())),
      prefrence_(BuddyRowParts::makePresenceMark(contentView())),
      line_(new QWidget(contentView())) {
    setObjectName("ContactUserCell");
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    header_->setCornerRadius(5);
    header_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    name__->setObjectName("nameLabel");
    name__->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 17));
    LabelStyle::setColor(name__, UIColorUtility::zarvoTextBlackColor());
    toolkit::setBackgroundColor(line_, UIColorUtility::spectralColorGrayColor());
    auto& center = base::NotificationCenter::defaultCenter();
    // Observers capture a QPointer, so a notification that arrives after the cell is destroyed
    // does nothing.
    QPointer<ContactUserCell> self(this);
    // Status and group-image changes refresh only the cell whose jid equals the notification's
    // string object.
    for (const char* note : {ImNotifications::kUserStatusChange, ImNotifications::kGroupHeaderImageUpdate}) {
        center.addObserver(note, [self](const base::Notification& n) {
            if (self && n.object.is_string() && n.object.get<std::string>() == self->jid_) self->refreshUI();
        }, this);
    }
    // Any online-state update refreshes every user row, because no jid is checked here.
    center.addObserver(ImNotifications::kNotifyUserOnlineStateUpdate, [self](const base::Notification&) {
        if (self && !self->isGroup_) self->refreshUI();
    }, this);
}

ContactUserCell::~ContactUserCell() {
    // Drops all observers registered with this cell as their owner.
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void ContactUserCell::refreshUI() {
    // Hidden first, so a reused cell can show the mark only on the user branch, where fillPresence
    // sets it.
    prefrence_->hide();
    QString name = QString::fromStdString(name_);
    if (isGroup_) {
        header_->setImage(ContactImages::groupHead(jid_));
    } else if (isSystem_) {
        header_->setImage(ContactImages::named("icon_speaker_h39.png"));
        // System rows show a fixed title, whatever name was set.
        name = QStringLiteral("系统消息");
    } else {
        header_->setImage(ContactImages::userHeadShowingPresence(jid_));
        BuddyRowParts::fillPresence(prefrence_, jid_);
    }
    layoutSubviews();
    LabelStyle::setFittedText(name__, name);
}

void ContactUserCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = width();
    toolkit::setFrame(header_, 10, 10, 40, 40);
    // The 15-point mark sits on the head image's bottom-right corner (35 to 50 against 10 to 50)
    // and is raised above it.
    toolkit::setFrame(prefrence_, 35, 35, 15, 15);
    toolkit::setFrame(name__, 60, 20, w - 70, 20);
    // A hairline along the bottom of the 60-point row.
    toolkit::setFrame(line_, Hairline::snap(QRectF(0, 59.5, w, 0.5)));
    prefrence_->raise();
}
