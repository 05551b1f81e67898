#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include <optional>
#include <string>

// A file message (type 5) as a card in a bubble: the icon of the file's
// kind, its name, its size text and whether it is sent, downloaded or not.
// A tap opens the file preview; the preview's "kNotifyDownloadFileComplete"
// for this message shows it downloaded.
class ZarvoFileCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    // Posted by the file preview when a download has finished (object: the message id).
    static constexpr const char* kNotifyDownloadFileComplete = "kNotifyDownloadFileComplete";

    explicit ZarvoFileCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~ZarvoFileCell() override;

    static ClassPtr classInfo();
    // 110 in a group chat, 90 otherwise.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // Where the file of a file message is kept once downloaded: the download
    // folder and the name the file link gives (a name made from the message
    // id when that is no plain file name); none without a download folder.
    static std::optional<std::string> localFilePath(const Message& message);

    void refreshUI() override;
    void onMenuActionWithType(int type) override;
    void tapHandle();

    QWidget* cardView() const { return card_; }
    toolkit::ImageView* iconView() const { return icon_; }
    QLabel* fileNameLabel() const { return name_; }
    QLabel* sizeLabel() const { return size_; }
    QLabel* stateLabel() const { return state_; }

private:
    QWidget* card_;
    toolkit::ImageView* icon_;
    QLabel* name_;
    QLabel* size_;
    QLabel* state_;
};
