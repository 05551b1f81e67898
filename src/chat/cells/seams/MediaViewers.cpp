/*
 * The process-wide viewer factory lives in a seam slot that another subsystem may replace through
 * install. The default make calls each build a new placeholder screen, store their inputs on it as
 * Qt properties and return it for the caller to push.
 */
#include "chat/cells/seams/MediaViewers.h"

#include "app/seams/PlaceholderScreen.h"
#include "app/seams/SeamSlot.h"

MediaViewers& MediaViewers::shared() { return seamSlot<MediaViewers>().get(); }

void MediaViewers::install(std::unique_ptr<MediaViewers> viewers) { seamSlot<MediaViewers>().install(std::move(viewers)); }

toolkit::ViewController* MediaViewers::makeVideoPlayer(const std::string& videoPath, const std::string& videoUrl) {
    auto* screen = new PlaceholderScreen("ZarvoVideoPlayerVC", QString::fromUtf8("小视频"));
    screen->setProperty("videoPath", QString::fromStdString(videoPath));
    screen->setProperty("videoUrl", QString::fromStdString(videoUrl));
    return screen;
}

toolkit::ViewController* MediaViewers::makeFilePreview(const MessagePtr& message) {
    auto* screen = new PlaceholderScreen("ZarvoFilePreviewVC", QString::fromUtf8("文件预览"));
    // Without a message the preview screen is still returned, only without a "messageId" property.
    if (message) screen->setProperty("messageId", QString::fromStdString(message->messageId()));
    return screen;
}
