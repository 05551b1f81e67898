/*
 * Shows one friend request on a table with a single cell that fills the screen. buildContent lays
 * out the requester, the message and a part chosen by "State": 0 gives refuse and agree buttons, 1
 * an agreed note plus a reply button, 2 a refused note. The content is built again whenever the
 * screen's size changes. Agreeing starts a FriendAnswerWait before the request is sent, and that
 * wait opens the chat on success. Refusing sends the refusal and returns to the root screen
 * without waiting.
 */
#include "contacts/requests/AddFriendViewController.h"

#include "contacts/common/Hairline.h"
#include "contacts/card/FYViewController.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/RoundedButton.h"
#include "contacts/requests/FriendAnswerWait.h"
#include "contacts/requests/FriendRequestChat.h"

#include "general/categories/NSStringUtility.h"
#include "general/categories/UIColorUtility.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Half-point separator across `width` at `y`, its rectangle passed through Hairline::snap.
QWidget* requestLine(QWidget* parent, double y, double width) {
    auto* line = new QWidget(parent);
    toolkit::setBackgroundColor(line, UIColorUtility::zarvoSplitLineColor());
    toolkit::setFrame(line, Hairline::snap(QRectF(0, y, width, 0.5)));
    return line;
}

QLabel* requestLabel(QWidget* parent, const QString& text, double size, const QColor& color, const char* name) {
    return LabelStyle::make(parent, name, toolkit::Fonts::systemFont(size), color, text);
}

}  // namespace

AddFriendViewController::AddFriendViewController(QWidget* parent) : ContactsTableScreen(parent) {
    setObjectName("AddFriendViewController");
}

void AddFriendViewController::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    setTitle(QStringLiteral("好友申请"));
    // Owned by this screen through the QObject parent; its success opens the chat.
    wait_ = new FriendAnswerWait(view(), [this] { openChatSession(); }, this);
    makeTableView(toolkit::rgba(0xEAEAEA));
    layoutSubviews();
    tableView()->reloadData();
}

void AddFriendViewController::layoutSubviews() {
    ContactsTableScreen::layoutSubviews();
    // The one row fills the screen: built again for a new size.
    if (tableView() && size() != builtFor_) {
        builtFor_ = size();
        tableView()->reloadData();
    }
}

int AddFriendViewController::numberOfRowsInSection(toolkit::TableView&, int) { return 1; }

double AddFriendViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    // The single row is as tall as the screen.
    return height();
}

toolkit::TableViewCell* AddFriendViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                     const toolkit::IndexPath&) {
    // Cells are set up once, when created; later reuse only swaps the content.
    auto* cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = new toolkit::TableViewCell("Cell");
        cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
        cell->setSeparatorVisible(false);
        toolkit::setBackgroundColor(cell, Qt::transparent);
    }
    // Built for the table's size of the moment (it fills the table).
    for (QWidget* old : cell->contentView()->findChildren<QWidget*>("requestContent", Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setObjectName(QString());
        old->deleteLater();
    }
    // Sized by the screen, not by the cell.
    QWidget* content = buildContent(width(), height());
    content->setParent(cell->contentView());
    content->show();
    return cell;
}

QWidget* AddFriendViewController::buildContent(double w, double h) {
    auto* content = new QWidget;
    content->setObjectName("requestContent");
    toolkit::setFrame(content, 0, 0, w, h);
    const std::string jid = PayloadJson::text(userInfoDic_, "XmppId");
    // Only 0, 1 and 2 add anything below the message; any other value leaves only the report
    // button there.
    const int64_t state = PayloadJson::integer(userInfoDic_, "State");

    // The requester.
    auto* strip = new QWidget(content);
    strip->setObjectName("requesterStrip");
    toolkit::setBackgroundColor(strip, Qt::white);
    toolkit::setFrame(strip, 0, 0, w, 60);
    auto* head = new toolkit::ImageView(ContactImages::userHead(jid), strip);
    head->setCornerRadius(20);
    head->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    toolkit::setFrame(head, 10, 10, 40, 40);
    QLabel* name = requestLabel(strip, QString(), 16, UIColorUtility::zarvoTextBlackColor(), "nameLabel");
    // Labels start at 60, after the 40-point head, and end 30 before the right edge, clear of the
    // arrow at w - 23.
    toolkit::setFrame(name, 60, 10, w - 90, 20);
    LabelStyle::setFittedText(name, QString::fromStdString(PayloadJson::text(userInfoDic_, "Name")));
    QLabel* desc = requestLabel(strip, QString(), 12, UIColorUtility::zarvoTextLightColor(), "descLabel");
    toolkit::setFrame(desc, 60, 30, w - 90, 20);
    LabelStyle::setFittedText(desc, QString::fromStdString(PayloadJson::text(userInfoDic_, "DescInfo")));
    auto* arrow = new toolkit::ImageView(ContactImages::named("arrow_right@2x.png"), strip);
    toolkit::setFrame(arrow, w - 23, 20, 13, 20);
    requestLine(strip, 59.5, w);
    new toolkit::TapGestureRecognizer(strip, [this](toolkit::TapGestureRecognizer&) { onHeaderViewClick(); });

    // The message.
    const std::string message = PayloadJson::text(userInfoDic_, "UserInfo");
    // Measured with character wrapping within w - 80, the room right of the label's x of 70 less a
    // 10 margin; the height bound is effectively unlimited.
    const QSizeF measured = NSStringUtility::sizeWithFontCompatible(
        message, toolkit::Fonts::systemFont(16), QSizeF(w - 80, 1e6), NSStringUtility::LineBreakMode::CharWrap);
    auto* block = new QWidget(content);
    block->setObjectName("messageBlock");
    toolkit::setBackgroundColor(block, Qt::white);
    // 10 above and below the text. For example, text 40 high gives a block 60 high and the title
    // at y 20, centred.
    double blockHeight = measured.height() + 20;
    QLabel* extra = requestLabel(block, QStringLiteral("附加信息"), 12, UIColorUtility::zarvoTextLightColor(), "extraTitle");
    toolkit::setFrame(extra, 10, (blockHeight - 20) / 2, 50, 20);
    QLabel* text = requestLabel(block, QString::fromStdString(message), 12, UIColorUtility::zarvoTextBlackColor(),
                                "messageLabel");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    toolkit::setFrame(text, 70, 10, measured.width(), measured.height());
    if (state == 1) {
        QPushButton* reply = RoundedButton::make(QStringLiteral("回复"), UIColorUtility::zarvoIconSelectColor(), Qt::white, 4, block);
        reply->setObjectName("replyButton");
        reply->setFont(toolkit::Fonts::systemFont(14));
        // Sits 10 under the text; with text 40 high it is at y 60 and the block grows from 60 to
        // 100.
        toolkit::setFrame(reply, w - 100, 10 + measured.height() + 10, 80, 25);
        connect(reply, &QPushButton::clicked, this, [this] { onReplyClick(); });
        blockHeight += 40;
    }
    toolkit::setFrame(block, 0, 60, w, blockHeight);
    requestLine(block, blockHeight - 0.5, w);
    // Kept for messageBlockHeight.
    blockHeight_ = blockHeight;

    // The outcome, or the buttons.
    const double b = 60 + blockHeight;
    if (state == 1 || state == 2) {
        QLabel* outcome = requestLabel(content, state == 2 ? QStringLiteral("已拒绝该请求。") : QStringLiteral("已同意该请求。"),
                                       12, UIColorUtility::zarvoTextLightColor(), "outcomeLabel");
        outcome->setAlignment(Qt::AlignCenter);
        toolkit::setFrame(outcome, 10, b + 5, w - 20, 20);
    } else if (state == 0) {
        // Three equal gaps around two 120-wide buttons. For w = 375, g = 45: refuse at 45, agree
        // at 210, ending at 330 with 45 to spare.
        const double g = (w - 240) / 3;
        QPushButton* refuse = RoundedButton::make(QStringLiteral("拒绝"), Qt::white, UIColorUtility::zarvoTextBlackColor(), 5,
                                                  content, UIColorUtility::zarvoTextLightColor());
        refuse->setObjectName("refuseButton");
        toolkit::setFrame(refuse, g, b + 30, 120, 35);
        connect(refuse, &QPushButton::clicked, this, [this] { onRefuesClick(); });
        QPushButton* agree = RoundedButton::make(QStringLiteral("同意"), UIColorUtility::zarvoIconSelectColor(), Qt::white, 5, content);
        agree->setObjectName("agreeButton");
        toolkit::setFrame(agree, 2 * g + 120, b + 30, 120, 35);
        connect(agree, &QPushButton::clicked, this, [this] { onAgreeClick(); });
        for (QPushButton* button : {refuse, agree}) button->setFont(toolkit::Fonts::systemFont(16));
    }

    auto* report = new QPushButton(QStringLiteral("举报用户"), content);
    report->setObjectName("reportButton");
    report->setFont(toolkit::Fonts::systemFont(14));
    report->setStyleSheet(QStringLiteral("QPushButton { color: #007AFF; border: none; background: transparent; }"));
    // Centred, 30 above the bottom of the content.
    toolkit::setFrame(report, (w - 100) / 2, h - 30, 100, 20);
    connect(report, &QPushButton::clicked, this, [this] { onReportClick(); });
    return content;
}

void AddFriendViewController::onHeaderViewClick() {
    if (!navigationController()) return;
    // The card gets the whole request, not just the JID.
    auto* card = new FYViewController;
    card->setUserId(PayloadJson::text(userInfoDic_, "XmppId"));
    card->setUserInfo(userInfoDic_);
    card->setIsAddFriend(true);
    navigationController()->pushViewController(card, true);
}

void AddFriendViewController::onAgreeClick() {
    const std::string jid = PayloadJson::text(userInfoDic_, "XmppId");
    // A request without a JID just returns to the previous screen.
    if (jid.empty()) {
        if (navigationController()) navigationController()->popViewControllerAnimated(true);
        return;
    }
    // Waiting begins before the request is sent, so the answer presence for this JID is not
    // dropped. The send runs on the global queue with a copy of the JID, not with this screen.
    wait_->begin(jid);
    base::GlobalQueue::shared()->async([jid] {
        if (auto manager = ContactsIm::manager()) manager->agreeFriendRequestWithXmppId(jid);
    });
}

void AddFriendViewController::onRefuesClick() {
    // No answer is awaited; the screen returns to the root straight away.
    if (auto manager = ContactsIm::manager()) manager->refusedFriendRequestWithXmppId(PayloadJson::text(userInfoDic_, "XmppId"));
    if (navigationController()) navigationController()->popToRootViewControllerAnimated(true);
}

void AddFriendViewController::onReplyClick() { openChatSession(); }

// Reached from the reply button and from the wait's success.
void AddFriendViewController::openChatSession() {
    FriendRequestChat::open(navigationController(), PayloadJson::text(userInfoDic_, "XmppId"),
                            PayloadJson::text(userInfoDic_, "Name"));
}
