/*
 * Drives the me tab: a one-section list whose rows are string keys from rowsForUserType, a header
 * built in code with a blurred copy of my avatar, my name and signature, and an avatar widget that
 * floats over the list and is moved on every scroll and resize. Profile data is fetched on the
 * global queue and applied on the main queue through QPointer captures, so replies that arrive
 * after the view is gone are dropped. getUserInfo writes the user type into the stored cookie
 * before it posts kUserTypeInfoDidChangeNotification, whose observer rebuilds the keys from that
 * cookie and reloads. Row taps push screens, edit the web name through InfoEditViewController and
 * hand signing out to LogoutSequence.
 */
#include "profile/me/MySelfView.h"

#include "profile/common/ProfileNeighbours.h"
#include "profile/common/ProfileStyle.h"
#include "profile/common/TabNavigation.h"
#include "profile/common/RowLines.h"
#include "toolkit/input/ToggleSwitch.h"
#include "profile/dressup/ZRDressUpController.h"
#include "profile/explore/ScanCodeTableViewCell.h"
#include "profile/files/FileManagerViewController.h"
#include "profile/info/InfoEditViewController.h"
#include "profile/info/MySelfInfoViewController.h"
#include "profile/me/LogoutSequence.h"
#include "profile/me/MySelfAboutTableViewCell.h"
#include "profile/me/MySelfHeaderCell.h"
#include "profile/me/MySelfQRCodeTableViewCell.h"
#include "profile/me/MySelfValueCell.h"
#include "profile/me/MySettingCell.h"
#include "profile/me/ZRCommonCell.h"
#include "profile/photo/PhotoBrowser.h"
#include "profile/privacy/FriendSettingViewController.h"
#include "profile/qrcode/QRCodeViewDisplayController.h"
#include "profile/qrcode/QrTextDispatcher.h"
#include "profile/qrcode/ZCZBarViewController.h"
#include "profile/settings/SettingViewController.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/ZarvoWebView.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/categories/UIImageImageEffects.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "im/service/ImHttpApi.h"
#include "store/AppBundle.h"
#include "store/LooseValue.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/Window.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QLabel>

#include <algorithm>
#include <set>

namespace {

// Keys whose rows take a grey selection when pressed; cellForRowAtIndexPath gives every other row
// no selection colour, and myQrCode keeps its own.
const std::set<std::string>& highlightingRows()
{
    static const std::set<std::string> rows = {"Header",      "Setting",         "ScanCode",     "Logout",
                                               "clearcache",  "checkversion",    "oneclickclear", "zrDressUp",
                                               "fileManager", "myQrCode",        "webName",      "PrivacySettings",
                                               "myRedPackageUrl", "balanceurl"};
    return rows;
}

// Read fresh on each call, so every reload and layout uses the size currently chosen.
double fontSize() { return ZRCommon::sharedInstance().currentFontSize(); }

QFont textFont(double size) { return toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, size); }

std::string storedText(const base::Value& object, const char* key) { return PayloadJson::text(object, key); }

}  // namespace

// The keys and the profile fetch are started before the table exists; the fetch reaches tableView_
// only through a main-queue block, which runs after this constructor returns.
MySelfView::MySelfView(QWidget* parent) : MainTabView(parent)
{
    setObjectName(QStringLiteral("mySelfView"));
    initDatasource();
    getUserInfo();
    tableView_ = new toolkit::TableView(this);
    tableView_->setObjectName(QStringLiteral("mySelfTableView"));
    tableView_->setSeparatorsVisible(false);
    tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolkit::setBackgroundColor(tableView_, UIColorUtility::zarvoTableDefaultColor());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // Must follow the table's creation, because the header is installed on tableView_ and the
    // avatar is placed against it.
    setUpTableViewHeader();

    base::NotificationCenter& center = base::NotificationCenter::defaultCenter();
    // Each observer captures a QPointer, so a notification delivered after destruction does
    // nothing; the destructor also removes them through the `this` owner token.
    QPointer<MySelfView> self(this);
    center.addObserver(
        ImNotifications::kMyHeaderImgaeUpdate,
        [self](const base::Notification&) {
            if (self) self->getUserInfo();
        },
        this, base::MainQueue::shared());
    center.addObserver(
        ImNotifications::kNotificationCurrentFontUpdate,
        [self](const base::Notification&) {
            if (self) self->updateFont();
        },
        this, base::MainQueue::shared());
    // getUserInfo posts this notification itself, so each fetch ends with the keys rebuilt from
    // the stored cookie and a reload.
    center.addObserver(
        kUserTypeInfoDidChangeNotification,
        [self](const base::Notification&) {
            if (!self) return;
            self->initDatasource();
            self->tableView_->reloadData();
        },
        this, base::MainQueue::shared());
}

MySelfView::~MySelfView() { base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this)); }

// --- rows

std::vector<std::string> MySelfView::rowsForUserType(bool merchant)
{
    // Example: a non-merchant gets 15 keys (userID, webName, department, Cap, myQrCode, Cap,
    // PrivacySettings, msgNotify, clearcache, Cap, Cap, Cap, Logout, Cap, About); a merchant gets
    // the same 14 without PrivacySettings. "Cap" keys are grey spacer rows.
    std::vector<std::string> rows = {"userID", "webName", "department", "Cap", "myQrCode", "Cap"};
    if (!merchant) rows.push_back("PrivacySettings");
    for (const char* key : {"msgNotify", "clearcache", "Cap", "Cap", "Cap", "Logout", "Cap", "About"}) rows.push_back(key);
    return rows;
}

bool MySelfView::storedUserIsMerchant()
{
    const base::Value cookie = ZarvoUserCacheManager::shareInstance().appObjectForKey(kPirunCookieKey);
    // Only a cookie whose "type" text is exactly "merchant" counts as a merchant.
    return storedText(cookie, "type") == "merchant";
}

void MySelfView::initDatasource() { dataSource_ = rowsForUserType(storedUserIsMerchant()); }

bool MySelfView::rowHighlights(const std::string& key) { return highlightingRows().count(key) > 0; }

// Example at font size 16: Cap 10, Logout 40, About and Header 78, Setting 43, every other key 48.
// These match the heights the About, Header and QR cells compute for themselves.
double MySelfView::rowHeight(const std::string& key, double s)
{
    if (key == "Cap") return 10;
    if (key == "Logout") return 40;
    if (key == "About" || key == "Header") return s + 62;
    if (key == "Setting") return s + 27;
    return s + 32;
}

// --- the profile

void MySelfView::applyUserType(const base::Value& row)
{
    // Runs on the global queue inside getUserInfo: it sets the manager's merchant flag and
    // rewrites the stored cookie.
    auto manager = KX_IMManager::sharedInstance();
    manager->setIsMerchant(storedText(row, "type") == "merchant");
    ZarvoUserCacheManager& settings = ZarvoUserCacheManager::shareInstance();
    const base::Value cookie = settings.appObjectForKey(kPirunCookieKey);
    base::Value next = base::Value::object();
    // Only q, v and t survive the rewrite, each only when present and not null; every other key of
    // the old cookie is dropped.
    for (const char* key : {"q", "v", "t"}) {
        if (cookie.is_object() && cookie.contains(key) && !cookie[key].is_null()) next[key] = cookie[key];
    }
    // A row with no type leaves the new cookie without one, so storedUserIsMerchant then reads the
    // user as not a merchant.
    if (row.contains("type") && !row["type"].is_null()) next["type"] = row["type"];
    settings.setAppObject(next, kPirunCookieKey);
}

void MySelfView::getUserInfo()
{
    QPointer<MySelfView> self(this);
    base::GlobalQueue::shared()->async([self] {
        auto manager = KX_IMManager::sharedInstance();
        base::Value row = manager->getPirunUserInfoForUser(manager->getLastUserName().value_or(""));
        // Only a non-empty object counts as a reply; otherwise userInfo_ and userId_ keep their
        // old values, but the notification and the refresh still happen.
        const bool fetched = row.is_object() && !row.empty();
        if (fetched) {
            // The merchant flag and the stored cookie carry the type before
            // anyone hears of it.
            if (self) self->applyUserType(row);
        }
        base::MainQueue::shared()->async([self, row, fetched] {
            if (!self) return;
            if (fetched) {
                self->userInfo_ = row;
                self->userId_ = storedText(row, "username");
            }
            // Posted before refreshUI, so the observer rebuilds dataSource_ before the reload in
            // refreshUI runs.
            base::NotificationCenter::defaultCenter().post(kUserTypeInfoDidChangeNotification);
            self->refreshUI();
        });
    });
}

void MySelfView::refreshUI()
{
    // The reload is followed by building the header again, so the name label picks up the new
    // nickname.
    tableView_->reloadData();
    setUpTableViewHeader();
}

void MySelfView::viewWillAppear(bool animated)
{
    if (ZarvoMainVC* root = rootViewController()) {
        if (toolkit::NavigationController* nav = root->navigationController()) nav->setNavigationBarHidden(true, animated);
    }
    QPointer<MySelfView> self(this);
    base::GlobalQueue::shared()->async([self] {
        auto manager = KX_IMManager::sharedInstance();
        const std::string jid = manager->getLastJid();
        // The vCard profiles are keyed by jid; when the jid is missing the entry stays null and
        // the placeholder signature is shown.
        const std::optional<base::Value> profiles = manager->getUserProfileForUserIds({jid});
        base::Value entry;
        if (profiles && profiles->is_object() && profiles->contains(jid)) entry = (*profiles)[jid];
        base::MainQueue::shared()->async([self, entry] {
            if (!self) return;
            self->userVCardInfo_ = entry;
            // The "M" field holds the signature text that the header and the signature editor use.
            const std::string signature = storedText(entry, "M");
            self->descLabel_->setText(signature.empty() ? ProfileStyle::text("myself_tab_edit_signature")
                                                        : QString::fromStdString(signature));
        });
    });
}

void MySelfView::setVisible(bool visible)
{
    MainTabView::setVisible(visible);
    if (visible) {
        // The shared navigation item's title is set each time the tab becomes visible.
        if (ZarvoMainVC* root = rootViewController()) root->navigationItem()->setTitle(QString::fromUtf8("我"));
    }
}

// --- the header

void MySelfView::setUpTableViewHeader()
{
    // Before the view has a size, the screen width is used.
    const double w = width() > 0 ? width() : toolkit::Screen::bounds().width();
    const double s = fontSize();
    auto manager = KX_IMManager::sharedInstance();
    const ImImagePtr own = manager->getUserHeaderImageByUserId(manager->getLastJid());
    const QImage head = QtImGraphics::imageOf(own);

    // A new header widget, with new name and signature labels, is built on each call; the label
    // pointers are replaced with the new ones.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("mySelfHeader"));
    toolkit::setFrame(header, 0, 0, w, kHeaderHeight);
    headerBackImageView_ = new toolkit::ImageView(header);
    headerBackImageView_->setObjectName(QStringLiteral("headerBackImageView"));
    headerBackImageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    // The default head image (no picture of the user's own) would only show
    // as a blurred grey figure: the header keeps its plain colour then.
    const bool ownPicture = own && own != manager->defaultHeaderImage();
    // Blurred with radius 1.0; with no picture of my own the image is empty and the dark blue
    // background colour shows.
    headerBackImageView_->setImage(ownPicture ? UIImageImageEffects::blurImageWithRadius(head, 1.0) : QImage());
    toolkit::setFrame(headerBackImageView_, 0, 0, w, kHeaderHeight);
    toolkit::setBackgroundColor(headerBackImageView_, UIColorUtility::spectralColorDarkBlueColor());
    // The header shows under the status bar; when the list is scrolled up
    // the top of the header's background stays there, over whatever scrolled
    // beneath, so the clock never stands over the name or a row.
    if (!statusBarBacking_) {
        // Created once and reused across rebuilds; it ignores the mouse so taps under the status
        // bar still reach the list.
        statusBarBacking_ = new QWidget(this);
        statusBarBacking_->setObjectName(QStringLiteral("statusBarBacking"));
        statusBarBacking_->setAttribute(Qt::WA_TransparentForMouseEvents);
        statusBarBackingImage_ = new toolkit::ImageView(statusBarBacking_);
        statusBarBackingImage_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
        statusBarBacking_->hide();
    }
    // Reuses the header's blurred image, so the strip under the status bar shows the top of the
    // same picture.
    statusBarBackingImage_->setImage(headerBackImageView_->image());
    toolkit::setBackgroundColor(statusBarBackingImage_, UIColorUtility::spectralColorDarkBlueColor());
    QPointer<MySelfView> self(this);
    // A tap on the background is sent on with its location; onHeaderBgViewClick chooses between
    // the signature editor and the large avatar.
    new toolkit::TapGestureRecognizer(headerBackImageView_, [self](toolkit::TapGestureRecognizer& tap) {
        if (self) self->onHeaderBgViewClick(tap.location());
    });

    // The avatar reaches 10 points below the header onto the first row: it
    // lies over the list, above its rows, and follows the scrolling.
    if (avatar_) avatar_->deleteLater();
    avatar_ = new toolkit::ImageView(this);
    avatar_->setObjectName(QStringLiteral("avatarImageView"));
    avatar_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    avatar_->setCornerRadius(42.5);
    avatar_->setBorder(3, Qt::white);
    avatar_->setImage(head);
    avatar_->show();
    new toolkit::TapGestureRecognizer(avatar_, [self](toolkit::TapGestureRecognizer&) {
        if (self) self->onUserHeaderClick();
    });

    const double avatarRight = 20 + 85;
    // The avatar is 85 points square at x 20; its top at kHeaderHeight - 75 puts its bottom at
    // kHeaderHeight + 10, over the first row.
    const double avatarTop = kHeaderHeight - 85 + 10;
    nameLabel_ = new QLabel(header);
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameLabel_->setFont(toolkit::Fonts::systemFont(s - 1));
    ProfileStyle::setTextColor(nameLabel_, Qt::white);
    nameLabel_->setText(QString::fromStdString(storedText(userInfo_, "nickname")));
    // The name starts 20 points right of the avatar's right edge of 105, at x 125; with a width of
    // 375 it is 230 wide.
    toolkit::setFrame(nameLabel_, avatarRight + 20, avatarTop + 5, w - avatarRight - 40, 30);
    descLabel_ = new QLabel(header);
    descLabel_->setObjectName(QStringLiteral("descLabel"));
    // Example: font size 16 gives a 12-point signature, and size 24 is capped at 16.
    descLabel_->setFont(toolkit::Fonts::systemFont(std::min(s - 4, 16.0)));
    descLabel_->setWordWrap(true);
    descLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProfileStyle::setTextColor(descLabel_, Qt::white);
    const std::string signature = storedText(userVCardInfo_, "M");
    descLabel_->setText(signature.empty() ? ProfileStyle::text("myself_tab_edit_signature")
                                          : QString::fromStdString(signature));
    toolkit::setFrame(descLabel_, avatarRight + 20, toolkit::frame(nameLabel_).bottom(), w - avatarRight - 40, 40);
    // Both labels let mouse events through, so taps on them reach the background's recognizer and
    // its location test.
    for (QLabel* label : {nameLabel_, descLabel_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    tableView_->setTableHeaderView(header);
    header_ = header;
    placeAvatar();
}

void MySelfView::placeAvatar()
{
    if (!avatar_) return;
    // The position is in this view's coordinates: the table's top plus the avatar's place in the
    // header, minus the scroll offset. Scrolling down by 30 moves the avatar 30 points up.
    const double y = tableView_->y() + kHeaderHeight - 85 + 10 - tableView_->contentOffset().y();
    toolkit::setFrame(avatar_, tableView_->x() + 20, y, 85, 85);
    // Raised each time so the table's rows, repainted under it, never cover it.
    avatar_->raise();
    placeStatusBarBacking();
}

void MySelfView::placeStatusBarBacking()
{
    if (!statusBarBacking_) return;
    const double top = mapTo(window(), QPoint(0, 0)).y();
    // The part of the status bar that overlaps this view. Example: a 20-point status bar and a
    // view top of 0 give a 20-point strip; a view top of 64 gives 0, and the strip stays hidden.
    const double under = std::max(0.0, toolkit::Screen::statusBarHeight() - top);
    // Shown only while the list is scrolled up past its top.
    const bool shown = under > 0 && tableView_->contentOffset().y() > 0;
    toolkit::setFrame(statusBarBacking_, 0, 0, width(), under);
    // The image keeps the header's full height inside the strip, so only its top slice shows.
    toolkit::setFrame(statusBarBackingImage_, 0, 0, width(), kHeaderHeight);
    statusBarBacking_->setVisible(shown);
    if (shown) statusBarBacking_->raise();
}

bool MySelfView::headerBackgroundFrameForOffset(double offsetY, double tableWidth, QRectF* frame)
{
    // Returns false and leaves *frame untouched unless the list is pulled down by more than 0.1
    // point.
    if (offsetY >= -0.1) return false;
    const double a = std::abs(offsetY);
    const double h = kHeaderHeight + a;
    // The background grows to fill the pulled gap while keeping the header's proportions, and is
    // centred horizontally. Example: a pull of 50 at table width 375 gives height kHeaderHeight +
    // 50, width (kHeaderHeight + 50) * 375 / kHeaderHeight, a negative x of half the extra width
    // and y -50.
    const double w = h * tableWidth / kHeaderHeight;
    *frame = QRectF((tableWidth - w) / 2, -a, w, h);
    return true;
}

bool MySelfView::tapOpensSignatureEditor(QPointF point, double signatureTop)
{
    // x 125 is the left edge of the name and signature labels; the area also reaches 20 points
    // above the signature. Example: signature top 150 means any tap right of 125 with y above 130
    // opens the editor.
    return point.x() > 125 && point.y() > signatureTop - 20;
}

void MySelfView::onHeaderBgViewClick(QPointF point)
{
    // Any other tap on the background shows my large avatar.
    if (tapOpensSignatureEditor(point, toolkit::frame(descLabel_).y())) descTapGesHandle();
    else onUserHeaderClick();
}

void MySelfView::descTapGesHandle()
{
    auto manager = KX_IMManager::sharedInstance();
    pushScreen(ProfileNeighbours::shared().makeSignatureEditor(manager->getLastJid(), storedText(userVCardInfo_, "M")));
}

void MySelfView::onUserHeaderClick()
{
    auto manager = KX_IMManager::sharedInstance();
    const std::string userName = manager->getLastUserName().value_or("");
    const std::optional<std::string> url = manager->getUserBigHeaderImageUrlWihtUserId(userName);
    // Nothing happens when no URL is known or it is empty.
    if (!url || url->empty()) return;
    // Presented from the main queue, after the tap's own handling.
    const std::string address = *url;
    base::MainQueue::shared()->async([address] { PhotoBrowser::presentHeadImage(address, false); });
}

// --- the list

int MySelfView::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(dataSource_.size()); }

double MySelfView::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath)
{
    // indexPath.row must be below dataSource_.size(), which numberOfRowsInSection reports.
    return rowHeight(dataSource_[static_cast<size_t>(indexPath.row)], fontSize());
}

toolkit::TableViewCell* MySelfView::plainCell(toolkit::TableView& tableView, const std::string& key)
{
    // Each key reuses only cells with the identifier "<key> Cell"; a new plain cell gets no
    // separator.
    const QString identifier = QString::fromStdString(key) + " Cell";
    toolkit::TableViewCell* cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new toolkit::TableViewCell(identifier);
        cell->setSeparatorVisible(false);
    }
    return cell;
}

toolkit::TableViewCell* MySelfView::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                          const toolkit::IndexPath& indexPath)
{
    const std::string& key = dataSource_[static_cast<size_t>(indexPath.row)];
    const double s = fontSize();
    const QString objectName = QString::fromStdString(key) + "Row";
    // All value rows share the "Value Cell" identifier; setContent also switches the gap off, and
    // the object name is set per key here.
    auto valueRow = [&](const char* titleKey, const QString& value) {
        auto* cell = qobject_cast<MySelfValueCell*>(tableView.dequeueReusableCellWithIdentifier("Value Cell"));
        if (!cell) cell = new MySelfValueCell("Value Cell");
        cell->setContent(ProfileStyle::text(titleKey), value, s);
        RowLines::of(cell)->setSeparatorShown(true);
        cell->setObjectName(objectName);
        return cell;
    };
    toolkit::TableViewCell* cell = nullptr;
    if (key == "userID") {
        cell = valueRow("myself_tab_id", QString::fromStdString(userId_));
    } else if (key == "webName") {
        cell = valueRow("user_web_name", QString::fromStdString(storedText(userInfo_, "webname")));
    } else if (key == "department") {
        cell = valueRow("user_introduce", QString::fromStdString(storedText(userInfo_, "DescInfo")));
    } else if (key == "limitNum") {
        cell = valueRow("myself_tab_max_count", QString::fromStdString(storedText(userInfo_, "maxtalkcount")));
    } else if (key == "Cap") {
        auto* gap = qobject_cast<MySelfValueCell*>(tableView.dequeueReusableCellWithIdentifier("Cap Cell"));
        if (!gap) gap = new MySelfValueCell("Cap Cell");
        // Spacers use their own "Cap Cell" identifier, so they are not reused as value rows;
        // setGap(true) clears any texts and turns the row grey.
        gap->setGap(true);
        cell = gap;
    } else if (key == "myQrCode") {
        auto* qr = qobject_cast<MySelfQRCodeTableViewCell*>(tableView.dequeueReusableCellWithIdentifier("QR Cell"));
        if (!qr) qr = new MySelfQRCodeTableViewCell("QR Cell");
        // No selection colour; the selection rule at the end skips myQrCode, so this setting
        // stays.
        qr->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
        qr->refreshUI();
        RowLines::of(qr)->setSeparatorShown(true);
        cell = qr;
    } else if (key == "PrivacySettings" || key == "msgNotify" || key == "clearcache" || key == "zrDressUp" ||
               key == "fileManager" || key == "checkversion" || key == "oneclickclear" || key == "mutemodel") {
        cell = plainCell(tableView, key);
        QLabel* title = cell->textLabel();
        title->setFont(textFont(s));
        // The dressing-up and file manager rows use the black text colour; the rest use the light
        // one.
        const bool dark = key == "zrDressUp" || key == "fileManager";
        ProfileStyle::setTextColor(title, dark ? UIColorUtility::zarvoTextBlackColor() : UIColorUtility::zarvoTextLightColor());
        // Only the clear-all-unread row is centred.
        title->setAlignment(key == "oneclickclear" ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        const char* titleKey = key == "PrivacySettings" ? "myself_tab_privacy_settings"
                               : key == "msgNotify"     ? "myself_tab_notify_tone"
                               : key == "clearcache"    ? "myself_tab_clear_cache"
                               : key == "zrDressUp"     ? "explore_tab_personality_dress_up"
                               : key == "checkversion"  ? "myself_tab_check_update"
                               : key == "oneclickclear" ? "explore_tab_onekeyread"
                                                        : "";
        // The file manager row has a fixed title and mutemodel has none; the others take their
        // localized title.
        if (key == "fileManager") title->setText(QString::fromUtf8("文件管理"));
        else if (key == "mutemodel") title->clear();
        else title->setText(ProfileStyle::text(titleKey));
        if (key == "PrivacySettings") cell->setAccessoryType(toolkit::TableViewCell::Accessory::DisclosureIndicator);
        // Top lines and separators are turned on or off each time, since a reused cell may carry
        // lines from its last key.
        const bool lines = key == "msgNotify" || key == "clearcache" || key == "zrDressUp" || key == "checkversion";
        RowLines::of(cell)->setTopLineShown(lines);
        RowLines::of(cell)->setSeparatorShown(lines);
        if (key == "msgNotify" || key == "mutemodel") {
            // Found by object name, so a reused cell keeps a single switch, connected once when it
            // is created; both msgNotify and mutemodel rows send it to onNewMsgNotifySwitch.
            auto* toggle = cell->findChild<toolkit::ToggleSwitch*>(QStringLiteral("notifySwitch"));
            if (!toggle) {
                toggle = new toolkit::ToggleSwitch(cell);
                toggle->setObjectName(QStringLiteral("notifySwitch"));
                QPointer<MySelfView> self(this);
                connect(toggle, &toolkit::ToggleSwitch::toggled, this, [self](bool on) {
                    if (self) self->onNewMsgNotifySwitch(on);
                });
                toggle->show();
            }
            if (key == "msgNotify") {
                toggle->setOn(KX_IMManager::sharedInstance()->isNewMsgNotify(), true);
                // Right-aligned 15 points from the viewport's edge and centred vertically: at font
                // size 16 the row is 48 tall, so y is 11.5.
                toolkit::setFrame(toggle, tableView.viewport()->width() - 60 - 15, (rowHeight(key, s) - 25) / 2, 60, 25);
            } else {
                toggle->setOn(true, false);
                toolkit::setFrame(toggle, 15, (rowHeight(key, s) - 25) / 2, 60, 25);
            }
        }
    } else if (key == "Logout") {
        // The red rounded label is built once per new cell; only its frame is set again, 40 points
        // in from each side of the current viewport width.
        cell = tableView.dequeueReusableCellWithIdentifier("Logout Cell");
        if (!cell) {
            cell = new toolkit::TableViewCell("Logout Cell");
            cell->setSeparatorVisible(false);
            cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
            toolkit::setBackgroundColor(cell, Qt::transparent);
            auto* label = new QLabel(cell->contentView());
            label->setObjectName(QStringLiteral("logoutLabel"));
            label->setAlignment(Qt::AlignCenter);
            label->setFont(toolkit::Fonts::boldSystemFont(16));
            label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 20px; }")
                                     .arg(QColor(Qt::red).name()));
            label->setText(ProfileStyle::text("myself_tab_quit_log"));
        }
        if (auto* label = cell->findChild<QLabel*>(QStringLiteral("logoutLabel")))
            toolkit::setFrame(label, 40, 0, tableView.viewport()->width() - 80, 40);
    } else if (key == "About") {
        auto* about = qobject_cast<MySelfAboutTableViewCell*>(tableView.dequeueReusableCellWithIdentifier("About Cell"));
        if (!about) about = new MySelfAboutTableViewCell("About Cell");
        cell = about;
    } else if (key == "Header") {
        auto* header = qobject_cast<MySelfHeaderCell*>(tableView.dequeueReusableCellWithIdentifier("Header Cell"));
        if (!header) header = new MySelfHeaderCell("Header Cell");
        header->refreshUI();
        cell = header;
    } else if (key == "Setting") {
        auto* setting = qobject_cast<MySettingCell*>(tableView.dequeueReusableCellWithIdentifier("Setting Cell"));
        if (!setting) setting = new MySettingCell("Setting Cell");
        setting->refreshUI();
        cell = setting;
    } else if (key == "ScanCode") {
        auto* scan = qobject_cast<ScanCodeTableViewCell*>(tableView.dequeueReusableCellWithIdentifier("ScanCode Cell"));
        if (!scan) scan = new ScanCodeTableViewCell("ScanCode Cell");
        scan->refreshUI();
        cell = scan;
    } else if (key == "myRedPackageUrl" || key == "balanceurl") {
        const QString identifier = QString::fromStdString(key) + " Cell";
        auto* common = qobject_cast<ZRCommonCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
        if (!common) common = new ZRCommonCell(identifier);
        common->setAccessoryType(toolkit::TableViewCell::Accessory::DisclosureIndicator);
        const bool redPackage = key == "myRedPackageUrl";
        common->setIsFirst(redPackage);
        common->setIconImage(UIImageBrom::imageWithName(redPackage ? "icon_redpackage@2x.png" : "icon_balance@2x.png"));
        common->setTitle(ProfileStyle::text(redPackage ? "myself_tab_red_package" : "myself_tab_balance"));
        common->refeshUI();
        cell = common;
    } else {
        cell = plainCell(tableView, key);
    }
    // Rows outside the highlighting set get no selection colour; those in the set get grey, except
    // myQrCode.
    if (!rowHighlights(key)) cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
    else if (key != "myQrCode") cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::Gray);
    // Value rows already got their object name in valueRow; every other row is named "<key>Row"
    // here.
    if (key != "userID" && key != "webName" && key != "department" && key != "limitNum") cell->setObjectName(objectName);
    return cell;
}


// A pull-down stretches the header background; each scroll also moves the floating avatar and the
// status bar strip.
void MySelfView::scrollViewDidScroll(toolkit::TableView& tableView)
{
    QRectF frame;
    if (headerBackgroundFrameForOffset(tableView.contentOffset().y(), tableView.viewport()->width(), &frame))
        toolkit::setFrame(headerBackImageView_, frame);
    placeAvatar();
}

void MySelfView::pushScreen(QWidget* screen) { TabNavigation::push(rootViewController(), screen); }

void MySelfView::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    // The row is deselected at once, so no highlight stays behind when a screen is pushed.
    tableView.deselectRowAtIndexPath(indexPath);
    const std::string key = dataSource_[static_cast<size_t>(indexPath.row)];
    auto manager = KX_IMManager::sharedInstance();
    if (key == "webName") {
        auto* editor = new InfoEditViewController;
        editor->setNavTitle(QString::fromUtf8("昵称更改"));
        // The edited value comes back through infoEditViewControllerWillBackWithInfo.
        editor->setDelegate(this, this);
        editor->setType(InfoEditViewController::kWebName);
        editor->setPlaceholder(QString::fromStdString(storedText(userInfo_, "webname")));
        pushScreen(editor);
    } else if (key == "myQrCode") {
        auto* card = new QRCodeViewDisplayController;
        card->setQRtype(QRCodeViewDisplayController::kUser);
        card->setJid(userId_);
        // The card shows the name the header shows.
        const std::string nickname = storedText(userInfo_, "nickname");
        // Example: with no user name and no nickname the card shows the user id; a nickname is
        // used only when the user name is empty.
        card->setName(!userName_.empty() ? userName_ : nickname.empty() ? userId_ : nickname);
        pushScreen(card);
    } else if (key == "PrivacySettings") {
        auto* privacy = new FriendSettingViewController;
        ZarvoMainVC* root = rootViewController();
        toolkit::NavigationController* nav = root ? root->navigationController() : nullptr;
        // The privacy screen is told whether the bar was hidden, since this tab hides it in
        // viewWillAppear.
        privacy->setOldNavHidden(nav && nav->isNavigationBarHidden());
        pushScreen(privacy);
    } else if (key == "clearcache") {
        showClearCacheAlert();
    } else if (key == "Logout") {
        // Logging out keeps the cache but forgets the stored account.
        logout(false);
    } else if (key == "Header") {
        auto* info = new MySelfInfoViewController;
        const std::string jid = manager->getLastJid();
        // The profile screen is fed from the stored record for the last jid, not from userInfo_.
        const base::Value row = manager->getUserInfoByUserId(jid);
        info->setUserId(jid);
        info->setUserInfo(row);
        info->setUserName(storedText(row, "Name"));
        info->setIcon(QtImGraphics::imageOf(manager->myHeaderImage()));
        pushScreen(info);
    } else if (key == "Setting") {
        pushScreen(new SettingViewController);
    } else if (key == "ScanCode") {
        TabNavigation::presentScanner(rootViewController());
    } else if (key == "myRedPackageUrl" || key == "balanceurl") {
        auto* browser = new ZarvoWebView;
        browser->setUrl(key == "myRedPackageUrl" ? manager->myRedpackageUrl() : manager->redPackageBalanceUrl());
        pushScreen(browser);
        // The web page needs the navigation bar, which this tab keeps hidden.
        if (ZarvoMainVC* root = rootViewController())
            if (toolkit::NavigationController* nav = root->navigationController()) nav->setNavigationBarHidden(false, true);
    } else if (key == "zrDressUp") {
        pushScreen(new ZRDressUpController);
    } else if (key == "fileManager") {
        pushScreen(new FileManagerViewController);
    } else if (key == "checkversion") {
        QPointer<MySelfView> self(this);
        // Both versions are the bundle version read as an integer. Example: own 120 and lastestVer
        // 121 show the update alert; equal values show the up-to-date alert; a lower server value
        // shows the anomaly alert.
        ImHttpApi::checkVersion(LooseValue::int64Value(base::Value(AppBundle::bundleVersion())), [self](base::Value reply) {
            base::MainQueue::shared()->async([self, reply] {
                if (!self) return;
                const base::Value data = LooseValue::member(reply, "data");
                const int64_t latest = LooseValue::int64Value(LooseValue::member(data, "lastestVer"));
                const int64_t own = LooseValue::int64Value(base::Value(AppBundle::bundleVersion()));
                if (latest > own) {
                    // The update alert is created once and reused, so its message comes from the
                    // first reply; its click handler is replaced each time with the current link.
                    if (!self->checkversionView_) {
                        self->checkversionView_ = new toolkit::AlertView(
                            QString::fromUtf8("发现新版本！"), QString::fromStdString(storedText(reply, "message")), nullptr,
                            QString::fromUtf8("先不更"), {QString::fromUtf8("更新")});
                    }
                    const std::string link = storedText(reply, "linkUrl");
                    self->checkversionView_->setOnClicked([self, link](int index) {
                        // Index 1 is the update button; the cancel button does nothing.
                        if (!self || index != 1) return;
                        auto* browser = new ZarvoWebView;
                        browser->setUrl(link);
                        self->pushScreen(browser);
                    });
                    self->checkversionView_->show();
                } else if (latest == own) {
                    (new toolkit::AlertView(QString::fromUtf8("版本检查"), QString::fromUtf8("奇迹！居然是最新版的！"), nullptr,
                                            QString::fromUtf8("哦了")))->show();
                } else {
                    (new toolkit::AlertView(QString::fromUtf8("版本检查"),
                                            QString::fromUtf8("版本异常，一定是检查的姿势不对。。。"), nullptr,
                                            QString::fromUtf8("呃，好吧")))->show();
                }
            });
        });
    } else if (key == "oneclickclear") {
        // Runs on the global queue; nothing here reloads the list afterwards.
        base::GlobalQueue::shared()->async([] { KX_IMManager::sharedInstance()->clearAllNoRead(); });
    }
}

void MySelfView::onNewMsgNotifySwitch(bool on) { KX_IMManager::sharedInstance()->setNewMsgNotify(on); }

void MySelfView::infoEditViewControllerWillBackWithInfo(InfoEditViewController&, const base::Value& info)
{
    // A null value leaves userInfo_ as it was, but the whole profile is still uploaded and the
    // list reloaded.
    const int64_t type = LooseValue::int64Value(LooseValue::member(info, "type"));
    const base::Value& value = LooseValue::member(info, "value");
    if (!value.is_null()) {
        if (type == InfoEditViewController::kWebName) userInfo_["webname"] = value;
        else if (type == InfoEditViewController::kMaxTalkCount)
            userInfo_["maxtalkcount"] = LooseValue::int64Value(value);
    }
    // A copy goes to the background queue, so later edits to userInfo_ on the main queue do not
    // race the upload.
    const base::Value profile = userInfo_;
    base::GlobalQueue::shared()->async([profile] { KX_IMManager::sharedInstance()->updateUserInfoForPirun(profile); });
    tableView_->reloadData();
}

// --- clear cache and log out

void MySelfView::showClearCacheAlert()
{
    auto* alert = new toolkit::AlertView(QString::fromUtf8("数据警告"),
                                         QString::fromUtf8("将要删掉当前用户的所有数据，并强烈建议重新启动App以安全初始化。是否继续？"),
                                         nullptr, QString::fromUtf8("取消"), {QString::fromUtf8("确定")});
    alert->setObjectName(QStringLiteral("clearCacheAlert"));
    QPointer<MySelfView> self(this);
    // Only the confirm button, index 1, starts a logout that also clears the cache.
    alert->setOnClicked([self](int index) {
        if (self && index == 1) self->logout(true);
    });
    alert->show();
}

void MySelfView::logout(bool clearCache)
{
    LogoutSequence::Steps steps;
    steps.clearCache = clearCache;
    steps.forgetAccount = true;
    // start returns false and does nothing while another logout is running, so a repeated tap is
    // dropped; the login screen appears only after every step has finished.
    LogoutSequence::start(steps, [] { LogoutSequence::showLoginScreen(); });
}

// --- fonts and size

void MySelfView::updateFont()
{
    const double s = fontSize();
    // The same size rules as setUpTableViewHeader: name at s - 1, signature at s - 4 capped at 16.
    if (nameLabel_) nameLabel_->setFont(textFont(s - 1));
    if (descLabel_) descLabel_->setFont(textFont(std::min(s - 4, 16.0)));
    tableView_->reloadData();
}

void MySelfView::resizeEvent(QResizeEvent* event)
{
    MainTabView::resizeEvent(event);
    // Compared before the table is resized; the header is rebuilt only when the width changes,
    // because its frames depend on the width.
    const bool widthChanged = tableView_->width() != width();
    tableView_->setGeometry(0, 0, width(), height());
    if (widthChanged) setUpTableViewHeader();
    // The avatar is placed again on every resize, since the table's position or offset may have
    // moved.
    placeAvatar();
}
