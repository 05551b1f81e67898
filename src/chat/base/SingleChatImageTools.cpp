/*
 * Creates one shared set of bubble backgrounds and placeholder pictures. The backgrounds load in
 * the constructor; the placeholders load on first request.
 */
#include "chat/base/SingleChatImageTools.h"

#include "general/categories/UIImageBrom.h"

namespace {
constexpr const char* kFailedPicture = "aio_ogactivity_fail@2x.png";
constexpr double kLeftCap = 20;
constexpr double kTopCap = 15;
}  // namespace

SingleChatImageTools& SingleChatImageTools::shareInstance() {
    // Made on the first call and never destroyed, so the returned reference stays valid until the
    // process exits.
    static SingleChatImageTools* tools = new SingleChatImageTools;  // lives as long as the process
    return *tools;
}

SingleChatImageTools::SingleChatImageTools()
    : sentBg_(stretchable("im_sent_msg_bg@2x.png")), receivedBg_(stretchable("im_receive_msg_bg@2x.png")) {}

ResizableImage SingleChatImageTools::stretchable(const char* name) {
    QImage image = UIImageBrom::imageWithName(name);
    const QSizeF size = image.deviceIndependentSize();
    // Left and top caps as given; the right and bottom ones leave one point
    // of the picture to stretch.
    EdgeInsets caps;
    caps.left = kLeftCap;
    caps.top = kTopCap;
    // For a 40 by 30 picture, the right cap is 40 − 20 − 1 = 19 and the bottom cap is 30 − 15 − 1
    // = 14, leaving one column and one row to stretch. A picture smaller than the caps gets zero.
    caps.right = std::max(0.0, size.width() - kLeftCap - 1);
    caps.bottom = std::max(0.0, size.height() - kTopCap - 1);
    return ResizableImage(std::move(image), caps);
}

const QImage& SingleChatImageTools::getImageDownloadFaildWithDirect(int32_t direction) {
    // Both slots load the same picture; they are kept apart only by direction.
    QImage& kept = direction == 0 ? failedOwn_ : failedReceived_;
    if (kept.isNull()) kept = UIImageBrom::imageWithName(kFailedPicture);
    return kept;
}

const QImage& SingleChatImageTools::getImageDownloading() {
    // Loads the same picture as the failed placeholder.
    if (downloading_.isNull()) downloading_ = UIImageBrom::imageWithName(kFailedPicture);
    return downloading_;
}
