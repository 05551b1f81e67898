#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include <map>
#include <optional>
#include <string>

class ThinProgressView;

// A video message (type 32): its thumbnail 150 points wide in the bubble,
// a play mark, a dark strip with the file size and the duration, and a thin
// bar with the upload progress of one's own video. A tap opens the video
// player. The thumbnail comes from the download folder, else from the file
// server through the file transfers, and is kept under its name there.
// The JSON payload is read from the body (the extend information, when it
// has one, is copied there first).
class ZarvoVideoMsgCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    static constexpr double kThumbnailWidth = 150;

    explicit ZarvoVideoMsgCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~ZarvoVideoMsgCell() override;

    static ClassPtr classInfo();
    // The thumbnail's height + 20, plus 20 in a group chat; the payload read
    // from the extend information when it has one, else from the body.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // Height x 150 / Width, or 150 when Width is 0 or less.
    static double thumbnailHeight(const std::string& body);
    // The upload progress of every video of the process, by message id.
    static std::map<std::string, double>& progressTable();
    // Where a video's file and its thumbnail are kept: the download folder
    // and the payload's names when they are plain file names, else names
    // made from the message id; none without a download folder.
    static std::optional<std::string> localVideoPath(const Message& message);
    static std::optional<std::string> localThumbnailPath(const Message& message);

    void refreshUI() override;
    void tapHandle();
    void onMenuActionWithType(int type) override;
    // One transfer step ("kNotifyFileManagerUpdate").
    void updateProgress(const std::string& messageId, double propress, const std::string& status);

    toolkit::ImageView* thumbnailView() const { return image_; }
    QWidget* infoView() const { return info_; }
    QLabel* sizeLabel() const { return size_; }
    QLabel* durationLabel() const { return duration_; }
    ThinProgressView* progressView() const { return progress_; }
    toolkit::ImageView* playIconView() const { return playIcon_; }

private:
    void showThumbnail(const Message& message);

    toolkit::ImageView* image_;
    QWidget* info_;
    QLabel* size_;
    QLabel* duration_;
    ThinProgressView* progress_;
    toolkit::ImageView* playIcon_;
    // Raised at each layout: a late thumbnail lands only on its own layout.
    uint64_t generation_ = 0;
};
