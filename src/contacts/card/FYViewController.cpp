/*
 * Shows a user's card. It has a blurred header image that stretches on overscroll, an avatar
 * floating over the first row, the name and signature, rows for the id, department and push
 * setting, and footer buttons to message the user or add or remove them as a friend. viewDidLoad
 * loads the user's info and stops with an alert if there is none. Otherwise it builds the table,
 * header and footer and asks a background queue for the push state; viewWillAppear fetches the
 * signature the same way. Background work returns to the main queue and checks a QPointer before
 * touching the screen. Add and delete steps chain through tagged alerts and sheets.
 */
#include "contacts/card/FYViewController.h"

#include "contacts/card/CardCommentUrl.h"
#include "contacts/card/CardValueCell.h"
#include "contacts/card/MySignatureViewController.h"
#include "contacts/card/PhotoBrowserVC.h"
#include "contacts/card/SinglePushSettingCell.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/ImageButton.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/RoundedButton.h"
#include "contacts/requests/ValidationFriendVC.h"
#include "contacts/requests/VLValidationFriendVC.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/ZarvoWebView.h"

#include "general/categories/NSStringUtility.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageImageEffects.h"
#include "general/controls/ProgressHUD.h"
#include "general/markup/ChatFontSize.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

using base::Value;

namespace {

// Looks up a localized card string by its key.
QString cardText(const char* key) { return QString::fromStdString(LocalizedStrings::text(key)); }

// The shade over the top of the card's header, under the back button.
class CardTopGradient : public QWidget {
public:
    // Clicks pass through the shade to the widgets below it.
    explicit CardTopGradient(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        // Half-opaque at the top, fading to clear at the bottom.
        gradient.setColorAt(0, toolkit::rgba(0x153D3C, 0.5));
        gradient.setColorAt(1, Qt::transparent);
        painter.fillRect(rect(), gradient);
    }
};

// No delegate is given, so no handler hears the alert's button.
void showCardAlert(const QString& message) {
    (new toolkit::AlertView(QStringLiteral("提示"), message, nullptr, QStringLiteral("确定")))->show();
}

}  // namespace

FYViewController::FYViewController(QWidget* parent) : ContactsTableScreen(parent) { setObjectName("FYViewController"); }

void FYViewController::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    canHiddenNavBar_ = true;
    auto manager = ContactsIm::manager();
    // The card and head image from the service, before anything is drawn: a
    // user the store does not know yet comes into it here.
    if (manager) manager->updateUserHeaderImageWithXmppId(userId_);
    userInfo_ = manager ? manager->getUserInfoByUserId(userId_) : Value();
    if (!userInfo_.is_object()) {
        // For a missing user the navigation bar stays shown and loaded_ stays false, so
        // viewWillAppear skips its fetch. The alert's tag routes its button to a pop.
        canHiddenNavBar_ = false;
        auto* alert = new toolkit::AlertView(QStringLiteral("提示"), QStringLiteral("该用户不存在！"), this,
                                             QStringLiteral("返回"));
        alert->setTag(kMissingUserTag);
        alert->show();
        return;
    }
    loaded_ = true;
    currentNavVC_ = navigationController();
    QPointer<FYViewController> self(this);
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kFriendPresence,
        [self](const base::Notification& note) {
            if (self) self->onReceiveFriendPresence(note.object, note.userInfo);
        },
        this);
    auto db = ContactsIm::store();
    // Friendship is read from the store by the info's UserId; it decides which footer button is
    // built.
    isFriend_ = db && db->selectFriendInfoWithUserId(PayloadJson::text(userInfo_, "UserId")).is_object();
    // The rows are kinds, and "Cap" is a 10-point spacer. When not adding a friend the list
    // becomes UserId, DescInfo, Cap, Cap, Push.
    dataSource_ = {"UserId", "DescInfo", "Cap"};
    if (!isAddFriend_) {
        dataSource_.push_back("Cap");
        dataSource_.push_back("Push");
    }
    model_ = UserInfoModel::fromUserRow(userId_, userInfo_);
    if (isAddFriend_) setTitle(QString::fromStdString(model_.name));
    setUpDataTable();
    // The header is built after the table exists, because the avatar goes into the table's
    // viewport.
    tableView()->setTableHeaderView(setUpTableViewHeader());
    tableView()->setTableFooterView(makeFooter());
    tableView()->reloadData();
    layoutSubviews();

    const std::string jid = userId_;
    // Records the number of push toggles at request time. If the request went out at 0 and the
    // user has toggled once since, the answer is ignored.
    const int changes = pushChanges_;
    base::GlobalQueue::shared()->async([self, jid, changes] {
        auto manager = ContactsIm::manager();
        const bool on = manager && manager->xmpp() && manager->xmpp()->singlePushVoiceState(jid);
        base::MainQueue::shared()->async([self, on, changes] {
            // A change the user made meanwhile is newer than this answer.
            if (!self || self->pushChanges_ != changes) return;
            self->isPushOn_ = on;
            self->tableView()->reloadData();
        });
    });
}

void FYViewController::viewWillAppear(bool animated) {
    ZarvoViewController::viewWillAppear(animated);
    // The card draws its own back button and shade, so the navigation bar is hidden.
    if (!isAddFriend_ && canHiddenNavBar_ && navigationController())
        navigationController()->setNavigationBarHidden(true, animated);
    // onUserHeaderClick clears canHiddenNavBar_ before presenting the photo browser, so the bar
    // stays hidden while it is shown. The next appearance sets the flag again, unless the user was
    // never loaded.
    if (!canHiddenNavBar_) {
        canHiddenNavBar_ = true;
        if (!loaded_) canHiddenNavBar_ = false;
    }
    if (!loaded_) return;
    QPointer<FYViewController> self(this);
    const std::string jid = userId_;
    base::GlobalQueue::shared()->async([self, jid] {
        auto manager = ContactsIm::manager();
        const auto profiles = manager ? manager->getUserProfileForUserIds({jid}) : std::nullopt;
        // Takes this user's entry from the reply, or an empty value; showSignature then falls back
        // to the default text.
        const Value profile = profiles && profiles->is_object() && profiles->contains(jid) ? (*profiles)[jid] : Value();
        base::MainQueue::shared()->async([self, profile] {
            if (self) self->showSignature(profile);
        });
    });
}

void FYViewController::viewWillDisappear(bool animated) {
    ZarvoViewController::viewWillDisappear(animated);
    // Uses the navigation controller saved at load to show the bar again.
    if (!isAddFriend_ && canHiddenNavBar_ && currentNavVC_) currentNavVC_->setNavigationBarHidden(false, animated);
}

void FYViewController::showSignature(const Value& profile) {
    userVCardInfo_ = profile;
    const std::string signature = PayloadJson::text(profile, "M");
    // An empty or missing "M" shows the localized default signature.
    descLabel_->setText(signature.empty() ? cardText("user_tab_default_signature") : QString::fromStdString(signature));
}

// --- building

void FYViewController::setUpDataTable() {
    makeTableView(UIColorUtility::zarvoTableDefaultColor());
}

QWidget* FYViewController::makeFooter() {
    footer_ = new QWidget;
    footer_->setObjectName("footerView");
    chatBtn_ = RoundedButton::make(QStringLiteral("发送消息"), UIColorUtility::zarvoIconSelectColor(), Qt::white, 20, footer_);
    chatBtn_->setObjectName("chatBtn");
    chatBtn_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 18));
    connect(chatBtn_, &QPushButton::clicked, this, [this] { openChatSession(); });
    // A friend gets a red delete button; anyone else gets an add button in the highlight colour.
    if (isFriend_) {
        friendBtn_ = RoundedButton::make(QStringLiteral("删除好友"), toolkit::rgba(0xFF3B30), Qt::white, 20, footer_);
        friendBtn_->setObjectName("deleteFriendBtn");
        connect(friendBtn_, &QPushButton::clicked, this, [this] { deleteFriend(); });
    } else {
        friendBtn_ = RoundedButton::make(QStringLiteral("加为好友"), UIColorUtility::zarvoIconSelectColor(), Qt::white, 20,
                                         footer_);
        friendBtn_->setObjectName("addFriendBtn");
        connect(friendBtn_, &QPushButton::clicked, this, [this] { addFriend(); });
    }
    friendBtn_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 18));
    return footer_;
}

QWidget* FYViewController::setUpTableViewHeader() {
    const double f = ChatFontSize::currentFontSize();
    header_ = new QWidget;
    header_->setObjectName("tableHeaderView");
    const QImage head = ContactImages::userHead(userId_);
    // The header background is the user's head image, blurred; tapping it opens the large photo.
    headerBack_ = new toolkit::ImageView(UIImageImageEffects::blurImageWithRadius(head, 1), header_);
    headerBack_->setObjectName("headerBackImageView");
    headerBack_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    new toolkit::TapGestureRecognizer(headerBack_, [this](toolkit::TapGestureRecognizer&) { onUserHeaderClick(); });

    // The avatar reaches 10 points below the header, over the first row: it
    // stands in the table's viewport above the rows and moves with the header.
    avatar_ = new toolkit::ImageView(head, tableView()->viewport());
    avatar_->setObjectName("avatarView");
    avatar_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    // A radius of half the 85-point side makes the avatar a circle.
    avatar_->setCornerRadius(42.5);
    avatar_->setBorder(3, Qt::white);
    toolkit::setFrame(avatar_, 20, 225, 85, 85);
    avatar_->show();
    new toolkit::TapGestureRecognizer(avatar_, [this](toolkit::TapGestureRecognizer&) { onUserHeaderClick(); });

    nameLabel_ = new QLabel(header_);
    nameLabel_->setObjectName("nameLabel");
    nameLabel_->setFont(toolkit::Fonts::systemFont(f - 1));
    LabelStyle::setColor(nameLabel_, Qt::white);

    descLabel_ = new QLabel(header_);
    descLabel_->setObjectName("descLabel");
    // The signature font is 4 below the chat font, capped at 16: a chat size of 22 gives 16, and
    // 17 gives 13.
    descLabel_->setFont(toolkit::Fonts::systemFont(std::min(f - 4, 16.0)));
    descLabel_->setWordWrap(true);
    descLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelStyle::setColor(descLabel_, Qt::white);
    // This is a placeholder until showSignature replaces it.
    descLabel_->setText(cardText("myself_tab_edit_signature"));
    new toolkit::TapGestureRecognizer(descLabel_, [this](toolkit::TapGestureRecognizer&) { descTapGesHandle(); });

    // A card opened to add a friend keeps the navigation bar, so it gets no back button or shade
    // of its own.
    if (!isAddFriend_) {
        // These are children of the view rather than the header, so they stay fixed while the
        // table scrolls.
        gradient_ = new CardTopGradient(view());
        gradient_->setObjectName("topGradient");
        backButton_ = new ImageButton(ContactImages::named("titlebar_back_nor.png"),
                                      ContactImages::named("titlebar_back_pressed.png"), view());
        backButton_->setObjectName("cardBackButton");
        connect(backButton_, &QAbstractButton::clicked, this, [this] {
            if (navigationController()) navigationController()->popViewControllerAnimated(true);
        });
    }
    return header_;
}

void FYViewController::layoutSubviews() {
    ContactsTableScreen::layoutSubviews();
    // Returns early until the header and footer are built, which also covers the missing-user
    // case.
    if (!tableView() || !header_ || !footer_) return;
    const double w = width();
    toolkit::setFrame(header_, 0, 0, w, kHeaderHeight);
    // Reapplies the stretch for the current offset after a resize.
    stretchHeader(tableView()->contentOffset().y());
    toolkit::setFrame(nameLabel_, 125, 230, w - 145, 30);
    LabelStyle::setFittedText(nameLabel_, QString::fromStdString(PayloadJson::text(userInfo_, "Name")));
    toolkit::setFrame(descLabel_, 125, 260, w - 145, 40);
    toolkit::setFrame(chatBtn_, 20, 30, w - 40, 40);
    toolkit::setFrame(friendBtn_, 20, 100, w - 40, 40);
    // The footer is 170 points tall for a friend and 160 otherwise.
    toolkit::setFrame(footer_, 0, 0, w, isFriend_ ? 170 : 160);
    tableView()->relayout();
    if (gradient_) {
        toolkit::setFrame(gradient_, 0, 0, width(), 74);
        gradient_->raise();
    }
    if (backButton_) {
        toolkit::setFrame(backButton_, 5, 25, 44, 44);
        backButton_->raise();
    }
}

void FYViewController::stretchHeader(double y) {
    if (!headerBack_) return;
    const double w = tableView() ? tableView()->viewport()->width() : width();
    // Overscroll makes the offset negative; the image grows by that amount, keeps its aspect,
    // stays centred and sits with its top at -a. For example, with a 300 header, a width of 375
    // and a 30-point pull, it becomes 330 tall and 412.5 wide at x -18.75.
    if (y < -0.1) {
        const double a = -y;
        const double height = kHeaderHeight + a;
        const double width = height * w / kHeaderHeight;
        toolkit::setFrame(headerBack_, (w - width) / 2, -a, width, height);
    } else {
        toolkit::setFrame(headerBack_, 0, 0, w, kHeaderHeight);
    }
}

void FYViewController::scrollViewDidScroll(toolkit::TableView& tableView) {
    stretchHeader(tableView.contentOffset().y());
    if (avatar_) {
        // The avatar sits in the viewport, not the content, so it is moved against the scroll to
        // follow the header; raising it keeps it above the rows.
        toolkit::setFrame(avatar_, 20, 225 - tableView.contentOffset().y(), 85, 85);
        avatar_->raise();
    }
}

void FYViewController::willDisplayCell(toolkit::TableView&, toolkit::TableViewCell*, const toolkit::IndexPath&) {
    // Newly displayed cells would otherwise cover the avatar.
    if (avatar_) avatar_->raise();
}

// --- rows

int FYViewController::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(dataSource_.size()); }

double FYViewController::descInfoHeight() const {
    const double f = ChatFontSize::currentFontSize();
    const QSizeF size = NSStringUtility::sizeWithFontCompatible(
        model_.department, toolkit::Fonts::systemFont(f - 4),
        QSizeF(toolkit::Screen::bounds().width() - 70, 1e6), NSStringUtility::LineBreakMode::CharWrap);
    // At least f + 32, so a chat size of 17 gives 49 even for one line; otherwise the height of
    // the text, wrapped to the screen width minus 70, plus 10.
    return std::max(f + 32, size.height() + 10);
}

double FYViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // at() throws for a row outside dataSource_.
    const std::string& kind = dataSource_.at(static_cast<size_t>(indexPath.row));
    const double f = ChatFontSize::currentFontSize();
    if (kind == "UserId") return 50;
    if (kind == "DescInfo") return descInfoHeight();
    if (kind == "Cap") return 10;
    if (kind == "Push") return SinglePushSettingCell::getCellHeight();
    if (kind == "Header") return 100;
    if (kind == "Comment" || kind == "SendMail") return f + 32;
    return 50;
}

toolkit::TableViewCell* FYViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                              const toolkit::IndexPath& indexPath) {
    const std::string& kind = dataSource_.at(static_cast<size_t>(indexPath.row));
    const double f = ChatFontSize::currentFontSize();
    if (kind == "UserId" || kind == "DescInfo") {
        // A separate identifier per kind keeps the id and department cells in separate reuse
        // pools.
        const QString identifier = QString::fromStdString(kind + " cell");
        auto* cell = static_cast<CardValueCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
        if (!cell) cell = new CardValueCell(identifier);
        // The title is 2 below the chat size. The department value is 4 below it, the same font
        // descInfoHeight measures with.
        if (kind == "UserId") cell->setTexts(cardText("user_id"), QString::fromStdString(model_.ID), f - 2, f);
        else cell->setTexts(cardText("user_introduce"), QString::fromStdString(model_.department), f - 2, f - 4);
        return cell;
    }
    if (kind == "Push") {
        auto* cell = static_cast<SinglePushSettingCell*>(tableView.dequeueReusableCellWithIdentifier("push cell"));
        if (!cell) cell = new SinglePushSettingCell("push cell");
        cell->setJid(userId_);
        cell->setPushOn(isPushOn_);
        // The hook is set again on every reuse; each toggle bumps pushChanges_, so a pending
        // answer from viewDidLoad is dropped.
        cell->setOnChange([this](bool on) {
            isPushOn_ = on;
            ++pushChanges_;
        });
        cell->refreshUI();
        return cell;
    }
    if (kind == "Header") {
        auto* cell = static_cast<UserInfoTableViewCell*>(tableView.dequeueReusableCellWithIdentifier("userInfoId"));
        if (!cell) cell = new UserInfoTableViewCell("userInfoId");
        cell->setDelegate(this);
        cell->icon()->setImage(ContactImages::userHead(userId_));
        cell->nameLabel()->setText(QString::fromStdString(model_.name));
        cell->nameLabel()->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 20));
        cell->IDLabel()->setText(QStringLiteral("pirun号： %1").arg(QString::fromStdString(model_.ID)));
        cell->IDLabel()->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 18));
        return cell;
    }
    if (kind == "Comment" || kind == "SendMail") {
        const QString identifier = kind == "Comment" ? QStringLiteral("comment cell") : QStringLiteral("SendMail cell");
        auto* cell = tableView.dequeueReusableCellWithIdentifier(identifier);
        if (!cell) cell = new toolkit::TableViewCell(identifier);
        cell->setAccessoryType(toolkit::TableViewCell::Accessory::DisclosureIndicator);
        cell->textLabel()->setText(cardText(kind == "Comment" ? "user_comment" : "user_send_mail"));
        cell->textLabel()->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", f - 2));
        LabelStyle::setColor(cell->textLabel(), UIColorUtility::zarvoTextLightColor());
        return cell;
    }
    // Cap rows and unknown kinds get a blank, transparent, unselectable cell.
    auto* cell = tableView.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
        cell = new toolkit::TableViewCell("cell");
        cell->setSeparatorVisible(false);
        cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
        toolkit::setBackgroundColor(cell, Qt::transparent);
    }
    return cell;
}

void FYViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath);
    const std::string& kind = dataSource_.at(static_cast<size_t>(indexPath.row));
    if (kind == "Comment") openCommentPage();
    else if (kind == "SendMail") sendMail();
}

// --- actions

void FYViewController::openChatSession() {
    auto manager = ContactsIm::manager();
    // The session is opened in the manager before the chat screen is built.
    if (manager) manager->openChatSessionByUserId(userId_, model_.name);
    toolkit::ViewController* chat = ChatScreens::shared().makeChatVC(userId_, model_.name);
    // Switches to the first tab, then pops to the root and pushes the chat.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 0);
    popToRootVCThenPush(navigationController(), chat, true);
}

void FYViewController::addFriend() {
    auto manager = ContactsIm::manager();
    const auto reply = manager ? manager->getVerifyFreindModeWithXmppId(userId_) : std::nullopt;
    // There is no reply if the manager is missing or the query gave nothing.
    if (!reply) {
        // No answer is not a refusal.
        showCardAlert(QStringLiteral("未能查询对方的验证方式，请稍后再试。"));
        return;
    }
    // Mode 0 means the other user refuses, 1 pushes the validation form, 2 pushes the other form
    // with the reply, and 3 sends the request directly; any other mode does nothing.
    switch (PayloadJson::integer(*reply, "mode")) {
    case 0:
        showCardAlert(QStringLiteral("对方拒绝添加好友。"));
        break;
    case 1: {
        auto* form = new ValidationFriendVC;
        form->setXmppId(userId_);
        navigationController()->pushViewController(form, true);
        break;
    }
    case 2: {
        auto* form = new VLValidationFriendVC;
        form->setValidDic(*reply);
        form->setXmppId(userId_);
        navigationController()->pushViewController(form, true);
        break;
    }
    case 3:
        // The manager is known to exist here, because a reply exists.
        manager->addFriendPresenceWithXmppId(userId_, std::nullopt);
        break;
    default:
        break;
    }
}

void FYViewController::onReceiveFriendPresence(const Value& object, const Value& userInfo) {
    // Only presence about this card's user is handled.
    if (!object.is_string() || object.get<std::string>() != userId_) return;
    if (PayloadJson::text(userInfo, "result") == "success") openChatSession();
    else showCardAlert(QStringLiteral("添加好友失败！"));
}

void FYViewController::deleteFriend() {
    auto* sheet = new toolkit::ActionSheet(QStringLiteral("确定要删除该好友吗？"), this, QStringLiteral("取消"),
                                           QStringLiteral("删除好友"));
    sheet->setTag(kDeleteTag);
    sheet->show();
}

void FYViewController::actionSheetClickedButtonAtIndex(toolkit::ActionSheet& sheet, int buttonIndex) {
    // Only the destructive button of the delete sheet continues.
    if (sheet.tag() != kDeleteTag || buttonIndex != sheet.destructiveButtonIndex()) return;
    auto* alert = new toolkit::AlertView(QStringLiteral("提示"), QStringLiteral("是否从对方的好友列表中移除？"), this,
                                         QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->setTag(kDeleteTag);
    alert->show();
}

void FYViewController::alertViewClickedButtonAtIndex(toolkit::AlertView& alert, int buttonIndex) {
    // The missing-user alert leaves the card whichever button is pressed.
    if (alert.tag() == kMissingUserTag) {
        if (navigationController()) navigationController()->popViewControllerAnimated(true);
        return;
    }
    // Both buttons delete: "取消" from my list only, "确定" from both.
    if (alert.tag() == kDeleteTag) deleteWithMode(buttonIndex == 0 ? 1 : 2);
}

void FYViewController::deleteWithMode(int32_t mode) {
    // The HUD stays on the view after hiding, because removeFromSuperViewOnHide is false, so later
    // calls find and reuse it.
    ProgressHUD* hud = ProgressHUD::HUDForView(view());
    if (!hud) {
        hud = new ProgressHUD(view());
        hud->setMinSize(QSizeF(120, 120));
        hud->setMinShowTime(1);
        hud->setDetailsLabelText(QStringLiteral("请稍等..."));
        hud->setRemoveFromSuperViewOnHide(false);
    }
    hud->show(true);
    QPointer<FYViewController> self(this);
    // The delete uses the info's XmppId, not userId_.
    const std::string jid = PayloadJson::text(userInfo_, "XmppId");
    base::GlobalQueue::shared()->async([self, jid, mode] {
        auto manager = ContactsIm::manager();
        const bool done = manager && manager->deleteFriendWithXmppId(jid, mode);
        base::MainQueue::shared()->async([self, done] {
            if (!self) return;
            // The HUD is looked up again, since the screen may have changed meanwhile.
            if (ProgressHUD* hud = ProgressHUD::HUDForView(self->view())) hud->hide(true);
            if (done) {
                if (self->navigationController()) self->navigationController()->popToRootViewControllerAnimated(true);
            } else {
                showCardAlert(QStringLiteral("删除好友失败。"));
            }
        });
    });
}

void FYViewController::onUserHeaderClick() {
    auto manager = ContactsIm::manager();
    if (!manager) return;
    // Only for users of another domain; the own domain's large photos are
    // reached from their own profile.
    const std::string xmppId = PayloadJson::text(userInfo_, "XmppId");
    // Takes the text after the last '@'. Without an '@', rfind gives npos, npos + 1 wraps to 0,
    // and the whole id is taken as the domain.
    const std::string domain = xmppId.substr(xmppId.rfind('@') + 1);
    if (domain == manager->getDomain()) return;
    const auto url = manager->getUserBigHeaderImageUrlWihtUserId(PayloadJson::text(userInfo_, "UserId"));
    if (!url) return;
    // Keeps the navigation bar hidden while the browser is presented; viewWillAppear sets the flag
    // again afterwards.
    canHiddenNavBar_ = false;
    auto* browser = new PhotoBrowserVC(*url);
    auto* navigation = new ZarvoNavController(browser);
    navigation->setModalTransitionStyle(toolkit::ViewController::TransitionStyle::CrossDissolve);
    QPointer<FYViewController> self(this);
    // Presentation waits for the next main-queue turn; if the card is gone by then, the navigation
    // controller is deleted instead.
    base::MainQueue::shared()->async([self, navigation] {
        if (self) self->presentViewController(navigation, false);
        else delete navigation;
    });
}

void FYViewController::descTapGesHandle() {
    auto* editor = new MySignatureViewController;
    editor->setUserId(userId_);
    const std::string current = PayloadJson::text(userVCardInfo_, "M");
    // The editor is prefilled with the current signature when there is one.
    if (!current.empty()) editor->setPlayholder(current);
    if (navigationController()) navigationController()->pushViewController(editor, true);
    else delete editor;
}

void FYViewController::openCommentPage() {
    auto manager = ContactsIm::manager();
    if (!manager) return;
    // The comment URL is inside the JSON string stored under "UserInfo".
    const std::string commentUrl = CardCommentUrl::commentUrlOf(PayloadJson::text(userInfo_, "UserInfo"));
    // A missing last user name becomes an empty string.
    const auto page = CardCommentUrl::build(commentUrl, manager->getLastUserName().value_or(""),
                                            manager->myRemotelogginKey(), PayloadJson::text(userInfo_, "UserId"),
                                            {manager->httpRootHost(), manager->innerFileHost()});
    // Nothing opens if the address is not http(s) or is invalid.
    if (!page) return;
    auto* browser = new ZarvoWebView;
    browser->setUrl(*page);
    if (navigationController()) navigationController()->pushViewController(browser, true);
    else delete browser;
}

void FYViewController::sendMail() {
    const base::Value domain = ZarvoUserCacheManager::shareInstance().appObjectForKey("ZarvoCompanyMailDomain");
    // A non-empty company mail domain string is required.
    if (!domain.is_string() || domain.get<std::string>().empty()) {
        showCardAlert(QStringLiteral("没有设置公司邮箱。"));
        return;
    }
    auto manager = ContactsIm::manager();
    QUrl mail;
    mail.setScheme("mailto");
    // The address is the user part of the id, then "@", then the company domain.
    mail.setPath(QString::fromStdString(UserInfoModel::userPart(userId_) + "@" + domain.get<std::string>()));
    QUrlQuery query;
    query.addQueryItem("subject", QStringLiteral("From %1").arg(QString::fromStdString(manager ? manager->myNickname() : "")));
    // Eleven carriage returns come before the closing line of the body.
    query.addQueryItem("body", QString(11, QLatin1Char('\r')) + QStringLiteral(" From Iphone Zarvo."));
    mail.setQuery(query);
    // If no mail program opens the address, the user is told.
    if (!toolkit::UrlOpener::openURL(mail)) showCardAlert(QStringLiteral("无法打开邮件程序。"));
}
