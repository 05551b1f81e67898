#pragma once
#include "im/model/Message.h"

#include <memory>
#include <string>

namespace toolkit {
class ViewController;
}

// The media subsystem's viewers that message cells open: the video message
// player (ZarvoVideoPlayerVC: plays the local file, or downloads the address
// into it first) and the file preview (ZarvoFilePreviewVC, for a file
// message). That subsystem installs its own; until then each stands as a
// placeholder screen saying nothing is there yet.
class MediaViewers {
public:
    virtual ~MediaViewers() = default;
    static MediaViewers& shared();
    static void install(std::unique_ptr<MediaViewers> viewers);

    virtual toolkit::ViewController* makeVideoPlayer(const std::string& videoPath, const std::string& videoUrl);
    virtual toolkit::ViewController* makeFilePreview(const MessagePtr& message);
};
