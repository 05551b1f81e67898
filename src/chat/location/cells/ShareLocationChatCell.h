#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// The cell of a live location share's start message (type 8192): a small
// bubble with a location icon and "我发起了位置共享", whoever sent it. The
// chat screen takes the row's tap (it joins the share); the cell answers
// only its head image and its failed mark, and its bubble has no menu.
class ShareLocationChatCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "ShareLocationChatCell";
    static constexpr const char* kTitle = "我发起了位置共享";
    static constexpr const char* kIcon = "locationSharing_Icon_Location_Main.png";

    explicit ShareLocationChatCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~ShareLocationChatCell() override;

    static ClassPtr classInfo();
    // 60, or 80 in a group chat.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);

    void refreshUI() override;
    void msgDidSendNotificationHandle(const base::Value& object);

    QLabel* titleLabel() const { return titleLabel_; }
    toolkit::ImageView* imageView() const { return imageView_; }

private:
    QLabel* titleLabel_ = nullptr;
    toolkit::ImageView* imageView_ = nullptr;
};
