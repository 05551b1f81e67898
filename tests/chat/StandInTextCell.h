#pragma once
// A text cell for the chat screen's tests while the text cell of the chat
// layer is not in this build: it lays a message out as the text cell does
// (the chat font less 2 points, 240/320 of the screen wide, 30 points
// more for the row) and draws it in a bubble with a label, the send-state
// marks and the bubble menu's events.
#include "chat/base/ChatTextCell.h"
#include "general/bubble/MenuImageView.h"

#include <QPointer>

class CTLabel;
class SingleChatCellDelegate;
namespace toolkit {
class ActivityIndicatorView;
class ImageView;
}  // namespace toolkit

class StandInTextCell : public ChatTextCell, public MenuImageViewDelegate {
public:
    explicit StandInTextCell(const QString& reuseIdentifier);

    static TextCellCachePtr getCellCacheByMessage(const Message& message);

    void setFrameWidth(double width) override { frameWidth_ = width; }
    void setDelegate(SingleChatCellDelegate* delegate) override { delegate_ = delegate; }
    void setMessage(MessagePtr message) override { message_ = std::move(message); }
    const MessagePtr& message() const override { return message_; }
    void setTextCache(TextCellCachePtr cache) override { cache_ = std::move(cache); }
    void refreshUI() override;
    MenuImageView* backView() const override { return bubble_; }
    QWidget* contentLabel() const override;
    int indexForCellImagesAtLocation(const QPointF& point) const override;
    QRectF getCellBackViewFrame() const override;
    void onMenuActionWithType(int type) override;

    toolkit::ActivityIndicatorView* spinner() const { return spinner_; }
    toolkit::ImageView* failedMark() const { return failed_; }

private:
    double frameWidth_ = 0;
    SingleChatCellDelegate* delegate_ = nullptr;
    MessagePtr message_;
    TextCellCachePtr cache_;
    MenuImageView* bubble_ = nullptr;
    CTLabel* label_ = nullptr;
    toolkit::ActivityIndicatorView* spinner_ = nullptr;
    toolkit::ImageView* failed_ = nullptr;
};
