#pragma once
#include <QColor>
#include <QRectF>

#include <cstdint>
#include <optional>

#include <string>

class Message;
class QLabel;
namespace toolkit {
class ImageView;
}

// The sender's name and avatar above a received row of a group chat, as the
// card, burn-after-read and shake cells draw them in the base cell's name
// label and avatar: the name at (60, 5, 100, 20) in "FZLTHJW--GB1-0" 15,
// coloured by its own hash so one sender keeps one colour; the avatar at
// (5, 5, 50, 50) with corner radius 5 and no border, showing the sender's
// head image or "default_header".
class SenderHeader {
public:
    static constexpr double kAvatarSide = 50;

    SenderHeader() = delete;

    static void show(QLabel* name, toolkit::ImageView* avatar, const std::string& nickName);
    static void hide(QLabel* name, toolkit::ImageView* avatar);
    // Where a received bubble starts: under the header when it is shown
    // (x 65, y 30), else at (5, 5).
    static double bubbleLeft(bool headerShown) { return headerShown ? kAvatarSide + 15 : 5; }
    static double bubbleTop(bool headerShown) { return headerShown ? 30 : 5; }
    // Where a bubble of that size stands for a message: own messages 5 from
    // the right edge, received ones under the header in a group chat (which
    // is shown then) and at (5, 5) elsewhere. The header is hidden except
    // for received group rows. None for another direction.
    static std::optional<QRectF> placeBubble(QLabel* name, toolkit::ImageView* avatar, const Message& message,
                                             int32_t chatType, QSizeF size, double frameWidth);
    // The colour of a name: the low 24 bits of its hash as 0xRRGGBB.
    static QColor colorOfName(const std::string& name);
};
