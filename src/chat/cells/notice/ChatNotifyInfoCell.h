#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "general/markup/CTLabel.h"
#include "general/markup/TextCellCache.h"

// A centred notice with links on a pill (the group chat's hand-over notices
// of type 15). The screen lays the message out once with
// getCellCacheByMessage, keeps the layout per message id and makes the row
// 20 points higher than it; the cell hands the label's typeset text back to
// the screen (its SingleChatCellDelegate's updateTextCache) on the first
// draw. Only links with a scheme open, in the in-app browser.
class ChatNotifyInfoCell : public ZarvoMsgBaloonBaseCell, public CTLabelDelegate {
    Q_OBJECT
public:
    explicit ChatNotifyInfoCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static ClassPtr classInfo();
    // The notice in the system font 12, at most 240/320 of the screen wide;
    // text and row size both the measured size. An empty body: (0, 0).
    static TextCellCachePtr getCellCacheByMessage(const Message& message);
    // The layout's height + 20.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);

    const TextCellCachePtr& textCache() const { return textCache_; }
    void setTextCache(TextCellCachePtr cache) { textCache_ = std::move(cache); }
    void refreshUI() override;

    std::optional<bool> attributedLabelShouldFollowLink(CTLabel& label, const LinkResult& link) override;
    bool openURL(const QUrl& url) override;

    toolkit::ImageView* backgroundView() const { return background_; }
    CTLabel* label() const { return label_; }

private:
    toolkit::ImageView* background_;
    CTLabel* label_;
    TextCellCachePtr textCache_;
};
