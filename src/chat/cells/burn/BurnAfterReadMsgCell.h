#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "general/markup/TextCellCache.h"

// A burn-after-read message (type 128): never its content, only a flame and
// a notice; a tap hands the message to the screen (its
// SingleChatCellDelegate's browserMessage), which unwraps it and opens the
// viewer; a destroyed message shows the burnt flame and ignores taps. No
// long-press menu; a failed own message offers only a resend request from
// its failed mark (the screen then offers to delete it).
class BurnAfterReadMsgCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    explicit BurnAfterReadMsgCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static ClassPtr classInfo();
    // 90 in a group chat, 70 otherwise.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);

    void refreshUI() override;
    // A tap on the bubble: the open request.
    void tapHandle();

    // Handed on to the viewer; the one-to-one screen never sets it.
    const TextCellCachePtr& textCache() const { return textCache_; }
    void setTextCache(TextCellCachePtr cache) { textCache_ = std::move(cache); }

    toolkit::ImageView* flameView() const { return flame_; }
    QLabel* noticeLabel() const { return notice_; }

private:
    toolkit::ImageView* flame_;
    QLabel* notice_;
    TextCellCachePtr textCache_;
};
