#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include <cstdint>

class ShapedImageView;

// The cell of a location message (type 16): the map snapshot cut into the
// shape of a chat bubble, which is the whole bubble (no text, no bubble
// view, no long-press menu). A tap on it opens the place in the location
// viewer. Own messages show the sending spinner or the failed mark on its
// left; received group messages the sender's name and head image.
class LocationShareMsgCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "LocationShareMsgCell";
    static constexpr const char* kPlaceholderImage = "map_located@2x.png";

    explicit LocationShareMsgCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~LocationShareMsgCell() override;

    static ClassPtr classInfo();
    // 170, or 190 in a group chat.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);

    void refreshUI() override;
    // The server acknowledged a message ({"messageId"}).
    void msgDidSendNotificationHandle(const base::Value& object);
    // The snapshot was tapped: the viewer on the place.
    void tapHandle();
    // The failed mark was tapped: the body is rebuilt for a resend.
    void rebuildBodyForResend();

    ShapedImageView* imageView() const { return imageView_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSnapshot(const std::string& messageId, const std::string& fileUrl);

    ShapedImageView* imageView_ = nullptr;
    uint64_t generation_ = 0;
};
