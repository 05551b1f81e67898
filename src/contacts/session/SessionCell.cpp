#include "contacts/session/SessionCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/UnreadBadge.h"
#include "contacts/session/RunsLabel.h"
#include "contacts/session/SessionRowText.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

SessionCell::SessionCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      header_(new toolkit::ImageView(contentView())),
      prefrence_(new QLabel(contentView())),
      nameLabel_(new QLabel(contentView())),
      content_(new RunsLabel(contentView())),
      time_(new QLabel(contentView())),
      badge_(new UnreadBadge(contentView())) {
    setObjectName("SessionCell");
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    header_->setObjectName("headerView");
    header_->setCornerRadius(5);
    header_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    header_->setImage(ContactImages::named("default_header"));
    prefrence_->setObjectName("prefrenceImageView");
    prefrence_->setScaledContents(true);
    prefrence_->hide();
    nameLabel_->setObjectName("nameLabel");
    nameLabel_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 17));
    LabelStyle::setColor(nameLabel_, UIColorUtility::spectralColorBlueColor());
    content_->setObjectName("contentLabel");
    content_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 14));
    content_->setTextColor(Qt::gray);
    time_->setObjectName("timeLabel");
    time_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 14));
    LabelStyle::setColor(time_, Qt::gray);
    badge_->setObjectName("notReadNumButton");
    badge_->setFont(toolkit::Fonts::systemFont(9));
    badge_->setCornerRadius(6.5);

    auto& center = base::NotificationCenter::defaultCenter();
    QPointer<SessionCell> self(this);
    for (const char* name : {ImNotifications::kMsgNotReadCountChange, ImNotifications::kUserStatusChange,
                             ImNotifications::kNotificationMessageUpdate, ImNotifications::kGroupHeaderImageUpdate}) {
        center.addObserver(name, [self](const base::Notification& note) {
            if (self && note.object.is_string() && note.object.get<std::string>() == self->jid_) self->refreshUI();
        }, this);
    }
    center.addObserver(ImNotifications::kNotifyUserOnlineStateUpdate, [self](const base::Notification&) {
        if (self && !self->isGroup_) self->refreshUI();
    }, this);
}

SessionCell::~SessionCell() { base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this)); }

std::string SessionCell::previewFor() const {
    const std::string content = PayloadJson::text(infoDic_, "Content");
    const std::string nick = PayloadJson::text(infoDic_, "NickName");
    const int64_t type = PayloadJson::integer(infoDic_, "MsgType");
    const bool received = PayloadJson::integer(infoDic_, "MsgDirection") == 1;
    if (isGroup_) {
        switch (type) {
        case 1:
        case 10: return received ? nick + ":" + content : content;
        case 3: return received ? nick + ":[图片]" : "[图片]";
        case 5: return received ? nick + ":[文件]" : "[文件]";
        case 6: return nick + "更新了群公告";
        default: return {};
        }
    }
    switch (type) {
    case 1:
    case 10: return content;
    case 3: return "[图片]";
    case 5: return "[文件]";
    default: return {};
    }
}

void SessionCell::refreshUI() {
    auto manager = ContactsIm::manager();
    int64_t unread = 0;
    int32_t presence = 2;
    if (isGroup_) {
        header_->setImage(ContactImages::groupHead(jid_));
        unread = manager ? manager->getNotReadMsgCountByGroupId(jid_) : 0;
        nameLabel_->setText(QString::fromStdString(name_));
    } else if (isSystem_) {
        header_->setImage(ContactImages::named("icon_speaker_h39.png"));
        unread = manager ? manager->getNotReadMsgCountByJid(jid_) : 0;
        nameLabel_->setText(QStringLiteral("系统消息"));
    } else {
        unread = manager ? manager->getNotReadMsgCountByJid(jid_) : 0;
        header_->setImage(ContactImages::userHeadShowingPresence(jid_));
        presence = ContactImages::presenceOf(jid_);
        nameLabel_->setText(QString::fromStdString(name_));
    }
    const QImage mark = ContactImages::presenceMark(presence);
    prefrence_->setPixmap(mark.isNull() ? QPixmap() : QPixmap::fromImage(mark));
    prefrence_->setVisible(!mark.isNull());
    time_->setText(SessionRowText::dayPartTimeText(PayloadJson::integer(infoDic_, "MsgDateTime")));

    TextRuns runs;
    const base::Value atMe = manager && !jid_.empty() ? manager->getHasAtMeByJid(jid_) : base::Value();
    if (atMe.is_array() && !atMe.empty()) runs.push_back({QStringLiteral("你被@了%1次").arg(atMe.size()), QColor(0xFF, 0, 0)});
    for (auto& run : SessionRowText::decodeMsg(previewFor(), true)) runs.push_back(std::move(run));
    content_->setRuns(runs);
    badge_->setCount(unread);
    badge_->setVisible(unread >= 1 && !hasAtCell_);
    content_->setVisible(!hasAtCell_);
    time_->setVisible(!hasAtCell_);
    layoutSubviews();
}

void SessionCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = width();
    toolkit::setFrame(header_, 10, 10, 40, 40);
    toolkit::setFrame(prefrence_, 35, 35, 15, 15);
    toolkit::setFrame(nameLabel_, 60, 10, w - 70, 20);
    toolkit::setFrame(content_, 60, 35, w - 150, 16);
    toolkit::setFrame(time_, w - 80, 35, 80, 16);
    // Centred on the avatar's top-right corner.
    const double badgeWidth = std::max(badge_->textWidth() + 8, 16.0);
    toolkit::setFrame(badge_, 50 - badgeWidth / 2, 10 - 8, badgeWidth, 16);
}

void SessionCell::paintEvent(QPaintEvent* event) {
    toolkit::TableViewCell::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(Hairline::snap(QRectF(0, 59, width(), 0.5)), UIColorUtility::spectralColorGrayColor());
}

QString SessionCell::nameText() const { return nameLabel_->text(); }
QString SessionCell::previewText() const { return content_->isHidden() ? QString() : content_->text(); }
QString SessionCell::timeText() const { return time_->isHidden() ? QString() : time_->text(); }
