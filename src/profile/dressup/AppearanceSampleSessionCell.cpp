/*
 * Shows one conversation row from a base::Value that carries MsgType, Content, MsgDateTime, XmppId
 * and ChatType, plus a name set separately. refreshUI sets fonts from the chat font size S, then
 * the texts, time and head image, and then lays out. layoutSubviews places the head, time, name
 * and content, and elides the name and content to their widths. setInfoDic and setName need to
 * come before refreshUI.
 */
#include "profile/dressup/AppearanceSampleSessionCell.h"

#include "profile/common/ProfileStyle.h"

#include "app/registry/ZarvoMessageManager.h"
#include "general/appearance/ZRCommon.h"
#include "general/categories/NSDateCategory.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/imaging/QtImGraphics.h"
#include "general/markup/MarkupParser.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QRegularExpression>

AppearanceSampleSessionCell::AppearanceSampleSessionCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      head_(new toolkit::ImageView(contentView())),
      nameLabel_(new QLabel(contentView())),
      contentLabel_(new QLabel(contentView())),
      timeLabel_(new QLabel(contentView()))
{
    setObjectName(QStringLiteral("sampleSessionCell"));
    setSelectionStyle(SelectionStyle::None);
    head_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    nameLabel_->setObjectName(QStringLiteral("sessionNameLabel"));
    ProfileStyle::setTextColor(nameLabel_, UIColorUtility::zarvoTextBlackColor());
    contentLabel_->setObjectName(QStringLiteral("sessionContentLabel"));
    ProfileStyle::setTextColor(contentLabel_, UIColorUtility::zarvoTextLightColor());
    timeLabel_->setObjectName(QStringLiteral("sessionTimeLabel"));
    timeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProfileStyle::setTextColor(timeLabel_, UIColorUtility::zarvoTextLightColor());
}

double AppearanceSampleSessionCell::getCellHeight()
{
    const double s = ZRCommon::sharedInstance().currentFontSize();
    // At S 17 the row is 17 + 13 + 40 = 70 high.
    return s + (s - 4) + 40;
}

QString AppearanceSampleSessionCell::contentText(const base::Value& row)
{
    const int64_t type = PayloadJson::integer(row, "MsgType");
    const std::string content = PayloadJson::text(row, "Content");
    // Types 0 and 1 are shown as text with their mark-up objects replaced. Other types use the
    // message manager's summary and fall back to the raw content.
    if (type == 1 || type == 0) {
        // Mark-up objects read as their short forms.
        QString text = QString::fromStdString(content);
        // Matches an obj tag with type and value attributes; group 1 is the kind and group 2 the
        // value.
        static const QRegularExpression object(QStringLiteral("\\[obj type=\"(\\w+)\" value=\"([^\"]*)\"[^\\]]*\\]"));
        QString out;
        qsizetype last = 0;
        for (auto it = object.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // Text between matches is copied unchanged.
            out += text.mid(last, match.capturedStart() - last);
            const QString kind = match.captured(1);
            // An image object becomes a fixed placeholder text, and any other kind becomes its
            // value.
            out += kind == "image" ? QString::fromUtf8("[图片]") : kind == "url" ? match.captured(2) : match.captured(2);
            last = match.capturedEnd();
        }
        out += text.mid(last);
        // simplified() collapses line breaks and runs of spaces, so the row shows a single line.
        return out.simplified();
    }
    const auto summary = ZarvoMessageManager::shareInstance().getMsgShowTextForMessageType(static_cast<int32_t>(type));
    return QString::fromStdString(summary.value_or(content));
}

void AppearanceSampleSessionCell::refreshUI()
{
    const double s = ZRCommon::sharedInstance().currentFontSize();
    nameLabel_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, s));
    contentLabel_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, s - 4));
    timeLabel_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, s - 6));
    nameLabel_->setText(name_);
    contentLabel_->setText(contentText(row_));
    const int64_t time = PayloadJson::integer(row_, "MsgDateTime");
    // A time of zero or below leaves the time label empty.
    timeLabel_->setText(time > 0 ? QString::fromStdString(NSDateCategory::formattedDateDescription(static_cast<double>(time)))
                                 : QString());
    const std::string jid = PayloadJson::text(row_, "XmppId");
    const int64_t chatType = PayloadJson::integer(row_, "ChatType");
    auto manager = KX_IMManager::sharedInstance();
    QImage head;
    // The friend-notice row uses a fixed head, chat type 2 reads the group's image, and others
    // read the user's head; a null image falls back to the default head.
    if (jid == "FriendNotify") head = UIImageBrom::imageWithName("default_header_2.png");
    else if (chatType == 2) head = QtImGraphics::imageOf(manager->getGroupImageByGroupId(jid));
    else head = QtImGraphics::imageOf(manager->getUserHeaderImageByUserId(jid));
    head_->setImage(head.isNull() ? UIImageBrom::imageWithName("default_header_2.png") : head);
    // Laying out here elides the new texts again, since layoutSubviews reads name_ and row_.
    layoutSubviews();
}

void AppearanceSampleSessionCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    const double s = ZRCommon::sharedInstance().currentFontSize();
    const double w = contentView()->width();
    const double h = height();
    // The head is at most 48 and leaves at least 8 above and below: a 70-high row gets 48, a
    // 60-high row gets 44.
    const double side = std::min(48.0, h - 16);
    toolkit::setFrame(head_, 10, (h - side) / 2, side, side);
    // Group heads get corners of 5; other heads are drawn as circles.
    head_->setCornerRadius(PayloadJson::integer(row_, "ChatType") == 2 ? 5 : side / 2);
    const double x = 10 + side + 10;
    // The time label takes its text's width plus 4, so its text has to be set before layout, as
    // refreshUI does.
    const double timeWidth = timeLabel_->sizeHint().width() + 4;
    toolkit::setFrame(timeLabel_, w - 10 - timeWidth, 12, timeWidth, s + 2);
    // The name fills the space left of the time label and stops 10 before it.
    toolkit::setFrame(nameLabel_, x, 12, w - x - timeWidth - 20, s + 6);
    // The content goes one line lower, at 12 + S + 8, and reaches to 10 from the right edge.
    toolkit::setFrame(contentLabel_, x, 12 + s + 8, w - x - 10, s - 4 + 6);
    // Eliding uses the label's current font and frame width, so the fonts have to be set before
    // this runs.
    nameLabel_->setText(nameLabel_->fontMetrics().elidedText(name_, Qt::ElideRight, static_cast<int>(toolkit::frame(nameLabel_).width())));
    contentLabel_->setText(contentLabel_->fontMetrics().elidedText(contentText(row_), Qt::ElideRight,
                                                                   static_cast<int>(toolkit::frame(contentLabel_).width())));
}
