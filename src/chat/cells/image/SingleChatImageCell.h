#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include <QSizeF>

class AnimatedPictureView;
class QPushButton;

// An image message in the form other clients send (type 3): a thumbnail at
// most 100 points high in a bubble with the image bubble backgrounds. A tap
// offers the full picture to the screen (its SingleChatImageCellDelegate),
// from a local file or from its address. The body is the picture's JSON
// ({"thumbFilePath", "thumbUrl", "size", "filePath", "httpUrl"}), or an
// address or path alone. Local paths in a body name files of the sender's
// device: only files inside the download folder are read.
class SingleChatImageCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    static constexpr double kMaxHeight = 100;

    explicit SingleChatImageCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static ClassPtr classInfo();
    // The row that holds the bubble: its height plus 5 above and below.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // The picture's shown size: at most 100 high, the width in proportion.
    static QSizeF displaySize(QSizeF size);
    // A size text "{w, h}"; empty when it is none.
    static QSizeF sizeFromText(const std::string& text);

    void refreshUI() override;
    void tapHandle();

    AnimatedPictureView* pictureView() const { return picture_; }
    QPushButton* failedButton() const { return failed_; }

private:
    // The picture's own size as the layout takes it, picture or placeholder.
    static QSizeF naturalSize(const Message& message, bool* usesPlaceholder = nullptr);
    void showPicture(const Message& message);

    AnimatedPictureView* picture_;
    QPushButton* failed_;
};
