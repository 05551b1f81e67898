/*
 * Builds the pickers' bottom bar from four MediaButtons, all of which start disabled, and keeps
 * them in step with the selection. The constructor creates the buttons, making the preview button
 * only when asked. setSelectionCount enables them and rewrites the send title from the count,
 * resizeEvent places them at fixed offsets along the bar, and paintEvent fills the background and
 * the top hairline. Callers reach the buttons through the header's accessors to connect their
 * clicks.
 */
#include "media/pickers/photos/PhotoPickerBottomBar.h"

#include "media/controls/MediaButton.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QPainter>

namespace {

// Shared setup for the three grey-title buttons: a 16-point system font, a grey title while
// disabled, and disabled until setSelectionCount says otherwise. The parent owns each button
// through Qt's parent-child tree.
MediaButton* systemButton(const QString& title, const char* name, QWidget* parent) {
    auto* button = new MediaButton(title, parent);
    button->setObjectName(name);
    button->setFont(toolkit::Fonts::systemFont(16));
    button->setTitleColor(MediaButton::State::Disabled, toolkit::rgba(0xA1A1A1));
    button->setEnabled(false);
    return button;
}

}  // namespace

PhotoPickerBottomBar::PhotoPickerBottomBar(bool withPreview, QWidget* parent) : QWidget(parent) {
    setObjectName("bottomView");
    // Without a preview, preview_ stays null; setSelectionCount and resizeEvent both check it
    // before use.
    if (withPreview) preview_ = systemButton(QString::fromUtf8("预览"), "previewButton", this);
    edit_ = systemButton(QString::fromUtf8("编辑"), "editButton", this);
    // The grid controller rewrites this title when the quality choice changes, so the text here is
    // only the starting state.
    photoType_ = systemButton(QString::fromUtf8(" 标清"), "photoTypeButton", this);
    photoType_->setContentAlignment(MediaButton::Alignment::Left);
    photoType_->setImageNamed(MediaButton::State::Normal, "photo_browser_button_arrow_normal.png");
    photoType_->setImageNamed(MediaButton::State::Highlighted, "photo_browser_button_arrow_pressed.png");
    // Send has its own styling, a white title on a per-state background image, and it also starts
    // disabled.
    send_ = new MediaButton(QString::fromUtf8("确定"), this);
    send_->setObjectName("sendButton");
    send_->setFont(toolkit::Fonts::systemFont(14));
    send_->setTitleColor(MediaButton::State::Normal, Qt::white);
    send_->setTitleColor(MediaButton::State::Highlighted, Qt::white);
    send_->setTitleColor(MediaButton::State::Disabled, toolkit::rgba(0xA1A1A1));
    send_->setBackgroundImage(MediaButton::State::Normal, UIImageBrom::imageWithName("common_button_focus_nor@2x.png"), 10, 15);
    send_->setBackgroundImage(MediaButton::State::Highlighted,
                              UIImageBrom::imageWithName("common_button_focus_pressed@2x.png"), 10, 15);
    send_->setBackgroundImage(MediaButton::State::Disabled, UIImageBrom::imageWithName("common_button_disabled@2x.png"),
                              10, 15);
    send_->setEnabled(false);
}

// Preview, quality and send need at least one selected item; edit needs exactly one, because the
// grid's edit action opens only the first selected asset. With n 3 and maximum 9 the send title
// gets "(3/9)" appended; with n 0 it goes back to the bare title.
void PhotoPickerBottomBar::setSelectionCount(long n, long maximum) {
    const bool any = n > 0;
    if (preview_) preview_->setEnabled(any);
    edit_->setEnabled(n == 1);
    photoType_->setEnabled(any);
    send_->setEnabled(any);
    send_->setText(any ? QString::fromUtf8("确定(%1/%2)").arg(n).arg(maximum) : QString::fromUtf8("确定"));
}

// With a preview button, preview sits at x 10 and edit at 70; without one, edit moves to 10. The
// quality button starts 15 points after edit's 60-point width, at 145 or 85. Send is pinned 90
// points from the right edge, so it follows the bar's width. Every button is 30 high at y 8 inside
// the 46-point bar.
void PhotoPickerBottomBar::resizeEvent(QResizeEvent*) {
    double x = 10;
    if (preview_) {
        toolkit::setFrame(preview_, 10, 8, 60, 30);
        x = 70;
    }
    toolkit::setFrame(edit_, x, 8, 60, 30);
    toolkit::setFrame(photoType_, x + 60 + 15, 8, 100, 30);
    toolkit::setFrame(send_, width() - 90, 8, 80, 30);
}

void PhotoPickerBottomBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background goes down first, then a half-point hairline is drawn over its top edge.
    painter.fillRect(rect(), toolkit::rgba(0xF1F1F1));
    painter.fillRect(QRectF(0, 0, width(), 0.5), toolkit::rgba(0x999999));
}
