#pragma once
#include "general/categories/ResizableImage.h"

#include <QImage>

#include <cstdint>

// The pictures the image cells share: the sent and received bubble
// backgrounds (stretchable, caps 20 at the left and 15 at the top) and the
// placeholders of a picture that failed to load or is loading. Made on
// first use; main thread only.
class SingleChatImageTools {
public:
    static SingleChatImageTools& shareInstance();

    const ResizableImage& getSentBg() const { return sentBg_; }
    const ResizableImage& getReceivedBg() const { return receivedBg_; }
    // Kept once for own rows (direction 0) and once for every other direction.
    const QImage& getImageDownloadFaildWithDirect(int32_t direction);
    const QImage& getImageDownloading();

private:
    SingleChatImageTools();
    static ResizableImage stretchable(const char* name);

    ResizableImage sentBg_;
    ResizableImage receivedBg_;
    QImage failedOwn_;
    QImage failedReceived_;
    QImage downloading_;
};
