/*
 * Lays out a sample chat row from a TextCellCache. getCellCacheByMessage measures the text for a
 * width and stores the row size. cellFor dequeues or makes a cell for the message's direction and
 * gives it the message, head and cache. refreshUI then places the head, nick, bubble and label
 * from that cache. Direction 1 is the received side, with the head at the left and the nick shown
 * above the bubble; any other direction mirrors to the right without a nick. The cell remembers
 * the width it was laid out for, and layoutSubviews rebuilds the cache when the table gives it
 * another width.
 */
#include "profile/dressup/AppearanceSampleChatCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/appearance/ZRCommon.h"
#include "general/bubble/MenuImageView.h"
#include "general/categories/UIColorUtility.h"
#include "general/markup/CTLabel.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHeadSide = 40;
constexpr double kSideInset = 8;
// Received bubbles begin 4 to the right of the head: 8 + 40 + 4 = 52.
constexpr double kBubbleLeft = kSideInset + kHeadSide + 4;  // received bubbles (ear included)

// The nick line is the nick font size (S - 4) plus 6; at S 17 it is 19.
double nickHeight() { return ZRCommon::sharedInstance().currentFontSize() - 4 + 6; }

// The text width leaves the bubble's left offset plus 25 on both sides and 30 more. At width 375
// it is 375 - 154 - 30 = 191.
double textWidthFor(double viewWidth) { return viewWidth - 2 * (kBubbleLeft + 25) - 30; }

QSizeF bubbleSize(const TextCellCache& cache)
{
    // The width is floored after adding 1 and is never below 30; the height gets 3 more. The
    // bubble then adds 25 across and 20 down. For example, text 100.4 by 40.2 gives a 126 by 64
    // bubble.
    const double w = std::max(std::floor(cache.textSize.width() + 1), 30.0);
    const double h = std::floor(cache.textSize.height() + 1) + 3;
    return {w + 25, h + 20};
}

}  // namespace

QFont AppearanceSampleChatCell::textFont()
{
    return toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, ZRCommon::sharedInstance().currentFontSize() - 2);
}

TextCellCachePtr AppearanceSampleChatCell::getCellCacheByMessage(const MessageFacts& message, double viewWidth)
{
    TextCellCachePtr cache = TextCellCache::build(message, textFont(), textWidthFor(viewWidth));
    const QSizeF bubble = bubbleSize(*cache);
    // Received rows start below the nick line.
    const double top = message.messageDirection == 1 ? kSideInset + nickHeight() : kSideInset;
    // The row height is the lower of the bubble's bottom and the head's bottom, plus 10. At S 17,
    // a received 64-high bubble gives max(8 + 19 + 64, 48) + 10 = 101.
    cache->CellSize = QSizeF(viewWidth, std::max(top + bubble.height(), kSideInset + kHeadSide) + 10);
    return cache;
}

AppearanceSampleChatCell* AppearanceSampleChatCell::cellFor(toolkit::TableView& table, const AppearanceSample& sample)
{
    // There is one reuse identifier per direction, so sent and received cells are never swapped.
    const QString identifier = QStringLiteral("Cell text %1").arg(sample.message.messageDirection);
    auto* cell = qobject_cast<AppearanceSampleChatCell*>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = new AppearanceSampleChatCell(identifier);
    // A cell made before the screen had its size is laid out again for it.
    const double width = table.viewport()->width();
    cell->setFrameWidth(width);
    cell->setMessage(sample.message, sample.nickName, AppearanceSamples::headOf(sample));
    cell->setTextCache(getCellCacheByMessage(sample.message, width));
    cell->refreshUI();
    return cell;
}

double AppearanceSampleChatCell::heightFor(toolkit::TableView& table, const AppearanceSample& sample)
{
    // The height is measured again on each call from the table's current width, the same width
    // cellFor lays the cell out for.
    return getCellCacheByMessage(sample.message, table.viewport()->width())->CellSize.height();
}

AppearanceSampleChatCell::AppearanceSampleChatCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      head_(new toolkit::ImageView(contentView())),
      nick_(new QLabel(contentView())),
      bubble_(new MenuImageView(contentView())),
      label_(new CTLabel(bubble_))
{
    setObjectName(QStringLiteral("sampleChatCell"));
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    toolkit::setBackgroundColor(this, Qt::transparent);
    head_->setCornerRadius(5);
    head_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    nick_->setObjectName(QStringLiteral("sampleNickLabel"));
    ProfileStyle::setTextColor(nick_, UIColorUtility::zarvoTextLightColor());
    bubble_->setObjectName(QStringLiteral("sampleBubble"));
    label_->setObjectName(QStringLiteral("sampleTextLabel"));
}

void AppearanceSampleChatCell::setMessage(const MessageFacts& message, const QString& nickName, const QImage& head)
{
    message_ = message;
    nickName_ = nickName;
    head_->setImage(head);
}

void AppearanceSampleChatCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    // Nothing happens before a cache is set, while the cell has no width, or when the width is
    // unchanged, so only a real resize rebuilds the layout.
    if (!cache_ || width() <= 0 || width() == frameWidth_) return;
    frameWidth_ = width();
    cache_ = getCellCacheByMessage(message_, frameWidth_);
    refreshUI();
}

void AppearanceSampleChatCell::refreshUI()
{
    if (!cache_) return;
    const bool received = message_.messageDirection == 1;
    const double w = frameWidth_;
    const double s = ZRCommon::sharedInstance().currentFontSize();
    // The head sits at the left for received messages and at the right otherwise, 8 from that edge
    // and 8 from the top.
    toolkit::setFrame(head_, received ? kSideInset : w - kSideInset - kHeadSide, kSideInset, kHeadSide, kHeadSide);
    nick_->setVisible(received);
    nick_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, s - 4));
    nick_->setText(nickName_);
    toolkit::setFrame(nick_, kBubbleLeft + 10, kSideInset - 2, w - 2 * kBubbleLeft, nickHeight());
    const QSizeF bubble = bubbleSize(*cache_);
    const double top = received ? kSideInset + nickHeight() : kSideInset;
    // Sent bubbles end 52 from the right edge, mirroring the left start of received bubbles.
    const double x = received ? kBubbleLeft : w - kBubbleLeft - bubble.width();
    bubble_->setMessage(message_);
    bubble_->setFrame(QRectF(x, top, bubble.width(), bubble.height()));
    // The label is inset 15 on the received side and 10 otherwise, leaving the other 10 or 15, so
    // it uses bubbleSize's 25 across and 20 down.
    toolkit::setFrame(label_, received ? 15 : 10, 12, bubble.width() - 25, bubble.height() - 20);
    // The cache draws its already laid-out text into the label.
    cache_->showIn(*label_);
    bubble_->show();
}
