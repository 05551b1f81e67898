#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include <QImage>

class FrameAnimationView;
class SingleChatVoiceCellDelegate;

// A voice message (type 2): a bubble as wide as the recording is long, a
// speaker that animates while the message plays and a seconds label that
// counts during playback. It plays nothing itself: a tap asks the screen
// (its SingleChatVoiceCellDelegate) to play or stop, and the screen's
// "kNotifyPlayProcess" reports the time played. The group screen switches
// it to the group layout with the sender's name and avatar.
class SingleChatVoiceCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    explicit SingleChatVoiceCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~SingleChatVoiceCell() override;

    static ClassPtr classInfo();
    // 57 in a group chat, 37 otherwise.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // The length shown: "Seconds" clamped to 1..60 (a missing or broken
    // length counts as 1).
    static int shownSeconds(const Message& message);
    // 60 for 1 to 3 s, growing by 20 a second up to 200 at 9 s and more.
    static double bubbleWidth(int seconds);
    // Two digits and two apostrophes: 05'', 42''.
    static QString secondsText(int seconds);

    void refreshUI() override;
    // The bubble in the table, its top inside the cell counted half.
    QRectF getCellBackViewFrame() const;
    void onMenuActionWithType(int type) override;

    bool isGroupVoice() const { return isGroupVoice_; }
    void setIsGroupVoice(bool group) { isGroupVoice_ = group; }
    const QImage& icon() const { return icon_; }
    void setIcon(const QImage& icon) { icon_ = icon; }

    FrameAnimationView* speakerView() const { return speaker_; }
    QLabel* secondsLabel() const { return secondsLabel_; }

    // A tap on the bubble: stop when it plays, else play.
    void tapBubble();
    // The screen's play-time report.
    void playProcess(const std::string& messageId, double seconds);

private:
    SingleChatVoiceCellDelegate* voiceDelegate() const;
    void layOutOneToOne(double width);
    void layOutGroup(double width);
    void layOutSent(double width);

    FrameAnimationView* speaker_;
    QLabel* secondsLabel_;
    bool isGroupVoice_ = false;
    QImage icon_;
};
