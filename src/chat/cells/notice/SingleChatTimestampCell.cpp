/*
 * Draws a centred pill with one line of text. For most messages the line is a formatted date; for
 * a withdrawn message (type -1) it is the sender's name followed by the withdrawal phrase.
 * refreshUI measures that line on each refresh and sizes and centres the pill to fit it.
 */
#include "chat/cells/notice/SingleChatTimestampCell.h"

#include "chat/base/MsgCellClass.h"
#include "general/categories/NSDateCategory.h"
#include "general/categories/UIImageBrom.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/drawing/TextSize.h"

#include <QLabel>

#include <cmath>

SingleChatTimestampCell::SingleChatTimestampCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    button_ = new toolkit::ImageView(UIImageBrom::imageWithName("im_time_bg@2x.png"), contentView());
    button_->setObjectName("timeButton");
    button_->setCapInsets(QMargins(6, 6, 6, 6));
    button_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // This fixed frame holds only until the first refresh replaces it.
    toolkit::setFrame(button_, QRectF(103, 3, 114, 20));
    label_ = new QLabel(button_);
    label_->setObjectName("timeLabel");
    label_->setFont(toolkit::Fonts::systemFont(11));
    label_->setAlignment(Qt::AlignCenter);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);
}

ClassPtr SingleChatTimestampCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<SingleChatTimestampCell>("SingleChatTimestampCell");
    return cls;
}

double SingleChatTimestampCell::getCellHeightWihtMessage(const Message&, int32_t) { return 25; }

std::string SingleChatTimestampCell::textFor(const Message& message) {
    // Every type other than -1 shows the message date, and this path never queries the IM manager.
    if (message.messageType != -1) return NSDateCategory::formattedDateDescription(message.messageDate);
    const std::shared_ptr<KX_IMManager> im = KX_IMManager::sharedInstance();
    std::string who = message.from;
    const std::string domainSuffix = "@" + im->getDomain();
    // Only a sender id strictly longer than "@" plus the domain, and ending in it, is looked up;
    // with domain "host", "abc@host" becomes the stored name, or "abc" when that name is empty.
    // Other ids, the bare suffix included, are shown whole.
    if (who.size() > domainSuffix.size() && who.compare(who.size() - domainSuffix.size(), domainSuffix.size(),
                                                        domainSuffix) == 0) {
        const std::string name = PayloadJson::text(im->getUserInfoByUserId(message.from), "Name");
        // A stored user without a name is named by the user part of the jid.
        who = name.empty() ? who.substr(0, who.size() - domainSuffix.size()) : name;
    }
    return who + "撤回了该条消息";
}

void SingleChatTimestampCell::refreshUI() {
    if (!message()) return;
    const QString text = QString::fromStdString(textFor(*message()));
    const double textWidth = toolkit::TextSize::shared().sizeFor(text, label_->font(), 0).width();
    // The pill is 10 wider than the text: an 80-wide line gives a 90-wide pill centred in the
    // cell, and the label fills it with its width rounded up.
    const double width = textWidth + 10;
    toolkit::setFrame(button_, QRectF((frameWidth() - width) / 2, 3, width, 20));
    label_->setGeometry(0, 0, static_cast<int>(std::ceil(width)), 20);
    label_->setText(text);
}
