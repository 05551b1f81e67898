#pragma once
#include "input/bar/ZarvoMsgBaseVCDelegate.h"

#include <optional>
#include <string>

class QImage;

// The host of an input bar (a chat screen): every outgoing text, picture,
// recording and video reaches it here, and it learns how much room the bar
// takes. The host is expected to be the screen the bar sits on (a
// toolkit::ViewController): the bar presents its pickers and screens from
// it and puts its overlays on its view.
//
// sendText and emptyText are required; the others do nothing unless the
// host overrides them.
class IMTextBarDelegate : public ZarvoMsgBaseVCDelegate {
public:
    // Tips handed to emptyText.
    static constexpr const char* kEmptyInputTip = "暂无评论内容";
    static constexpr const char* kReplyOnlyTip = "暂无回复内容";

    // The user sends a non-empty input; `text` is the text view's plain text.
    // The host reads the mark-up to send with getSendAttributedText() while
    // handling this call (the input is cleared right after).
    virtual void sendText(const std::string& text) = 0;
    // Sending was refused: kEmptyInputTip or kReplyOnlyTip.
    virtual void emptyText(const std::string& tip) = 0;

    // Declared; the bar does not send it.
    virtual void sendImageUrl(const std::string& url) {}
    // Each picked or captured picture as JPEG data; nothing when the system
    // picker was cancelled.
    virtual void sendImageData(const std::optional<std::string>& imageData) {}
    // A video to send: the MPEG-4 file, its thumbnail, its size text and its
    // length in seconds.
    virtual void sendVideoPath(const std::string& videoPath, const QImage& thumbImage, const std::string& fileSizeStr,
                               double videoDuration) {}
    // A recording to send: its URL on the file server (nothing when the
    // upload failed), whole seconds, the AMR bytes, its file name and the
    // local AMR file.
    virtual void sendVoiceUrl(const std::optional<std::string>& voiceUrl, int duration, const std::string& smallData,
                              const std::string& fileName, const std::string& filePath) {}
    // A recording starts.
    virtual void beginDoVoiceRecord() {}
    // Every level report of the recorder: 0 (silence) to 160.
    virtual void updateVoiceViewHeightInVCWithPower(float power) {}
    // A recording ended: whether a file was kept, whether the user cancelled.
    virtual void voiceRecordWillFinishedIsTrue(bool isTrue, bool cancelByUser) {}
    // Declared for hosts' own recording overlays; the bar does not send it.
    virtual void voiceMaybeCancelWithState(int state) {}
    // After every keyboard or panel change: the height (points) the table
    // above the bar must give up, and whether to scroll to its last row.
    virtual void setKeyBoardHeight(double height, bool scrollToBottom) {}
    // The text view is about to begin editing.
    virtual void sendTyping() {}
    // The list button of a robot chat's bar.
    virtual void showActionBottomView() {}
    // sendMessage (ZarvoMsgBaseVCDelegate): a message an item screen of the
    // "+" panel composed.
};
