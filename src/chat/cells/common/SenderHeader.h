#pragma once
#include <QColor>

#include <string>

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
    // The colour of a name: the low 24 bits of its hash as 0xRRGGBB.
    static QColor colorOfName(const std::string& name);
};
