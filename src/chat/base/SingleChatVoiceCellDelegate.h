#pragma once
#include <optional>
#include <string>

// What a voice cell asks of its chat screen: the screen owns the one voice
// player and tells the cells what plays (they draw it). Main thread.
class SingleChatVoiceCellDelegate {
public:
    virtual ~SingleChatVoiceCellDelegate() = default;

    // Whether the message of that id is the one playing.
    virtual bool playingVoiceWithMsgId(const std::string& messageId) = 0;
    // Plays a local path (or an address); no id stops whatever plays.
    virtual void playVoiceWithMsgIdWithFilePath(const std::optional<std::string>& messageId,
                                                const std::string& filePath) = 0;
    // Plays the cached voice file of that name, or downloads the address
    // first; no id stops whatever plays.
    virtual void playVoiceWithMsgIdWithFileNameAndVoiceUrl(const std::optional<std::string>& messageId,
                                                           const std::string& fileName,
                                                           const std::string& voiceUrl) = 0;
    // The playing voice's position, whole seconds.
    virtual int playCurrentTime() = 0;
    // The last download progress, 0 to 1 (1 while nothing plays).
    virtual double getCurrentDownloadProgress() = 0;
};
