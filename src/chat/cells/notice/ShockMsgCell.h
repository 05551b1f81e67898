#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "general/markup/TextCellCache.h"

// The window shake (type 10): a fixed bubble with the shake flag and
// "窗口抖动", without menu or sending state; the sender's name and avatar
// above received rows of group chats.
class ShockMsgCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "窗口抖动";

    explicit ShockMsgCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static ClassPtr classInfo();
    // 80 in a group chat, 60 otherwise.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);

    void refreshUI() override;

    // Kept for the screens; the layout does not read it.
    const TextCellCachePtr& textCache() const { return textCache_; }
    void setTextCache(TextCellCachePtr cache) { textCache_ = std::move(cache); }

    QLabel* titleLabel() const { return title_; }
    toolkit::ImageView* flagView() const { return flag_; }

private:
    QLabel* title_;
    toolkit::ImageView* flag_;
    TextCellCachePtr textCache_;
};
