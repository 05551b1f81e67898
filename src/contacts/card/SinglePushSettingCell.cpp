/*
 * Builds a user card's push row: a white panel holding the title and a bottom hairline, with the
 * switch over it at the right. The owner sets the JID and pushOn, then calls refreshUI, which
 * copies pushOn into the switch without animation and lays the row out again. A tap goes to
 * switchTapped, which asks the XMPP facade to store the new state for the JID. Only when that
 * succeeds do pushOn and onChange hear of it; otherwise the switch slides back.
 */
#include "contacts/card/SinglePushSettingCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "toolkit/input/ToggleSwitch.h"

#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/KX_IMManager.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QLabel>

SinglePushSettingCell::SinglePushSettingCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      panel_(new QWidget(contentView())),
      title_(new QLabel(panel_)),
      switch_(new toolkit::ToggleSwitch(contentView())),
      line_(new QWidget(panel_)) {
    setObjectName("SinglePushSettingCell");
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    toolkit::setBackgroundColor(panel_, Qt::white);
    title_->setObjectName("titleLabel");
    title_->setFont(toolkit::Fonts::boldSystemFont(16));
    LabelStyle::setColor(title_, UIColorUtility::zarvoTextLightColor());
    title_->setText(QString::fromStdString(LocalizedStrings::text("user_push")));
    switch_->setObjectName("pushSwitch");
    toolkit::setBackgroundColor(line_, toolkit::rgba(0xD1D1D1));
    connect(switch_, &QAbstractButton::clicked, this, [this] { switchTapped(); });
}

// With a chat font size of 16, the row is 48 points high.
double SinglePushSettingCell::getCellHeight() { return ChatFontSize::currentFontSize() + 32; }

void SinglePushSettingCell::refreshUI() {
    title_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", ChatFontSize::currentFontSize() - 2));
    switch_->setOn(pushOn_, false);
    layoutSubviews();
}

void SinglePushSettingCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    toolkit::setFrame(panel_, 0, 0, width(), height());
    toolkit::setFrame(title_, 10, 0, 200, height());
    // The switch is 60 x 25, 15 points from the right edge and centred vertically; in a 320 x 48
    // row it sits at (245, 11.5).
    toolkit::setFrame(switch_, width() - 15 - 60, (height() - 25) / 2, 60, 25);
    toolkit::setFrame(line_, Hairline::snap(QRectF(10, height() - 0.5, width() - 10, 0.5)));
    switch_->raise();
}

void SinglePushSettingCell::switchTapped() {
    const bool on = switch_->isOn();
    auto manager = ContactsIm::manager();
    // A missing manager or XMPP facade counts as a refusal, like a failed update.
    const bool done = manager && manager->xmpp() && manager->xmpp()->updatesinglePushVoiceState(jid_, on);
    if (done) {
        pushOn_ = on;
        if (onChange_) onChange_(on);
    } else {
        switch_->setOn(!on, true);
    }
}
