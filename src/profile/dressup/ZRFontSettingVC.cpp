/*
 * Previews the chat font size on two sample pages the user can page between. One is a chat table
 * from AppearanceSamples; the other is a session table built from the real session list. A slider
 * in a 170-point strip at the bottom changes the size, and each change reloads both tables, posts
 * the font-update notification and marks the setting as changed. When the screen disappears after
 * a change, the stored font info goes to KX_IMManager's setConfigForKeyValues on a background
 * queue.
 */
#include "profile/dressup/ZRFontSettingVC.h"

#include "input/widgets/PageControl.h"
#include "input/widgets/PagingScrollView.h"
#include "profile/common/ProfileStyle.h"
#include "profile/dressup/AppearanceSampleChatCell.h"
#include "profile/dressup/AppearanceSampleSessionCell.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <algorithm>

ZRFontSettingVC::ZRFontSettingVC(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("ZRFontSettingVC"));
}

// Pinned rows come first, in input order, followed by the other rows. The friend-request notice is
// placed before the first unpinned row older than it. For a notice time of 500 and unpinned rows
// at 900 and 400, the result is 900, notice, 400; a row at exactly 500 stays ahead of the notice.
std::vector<base::Value> ZRFontSettingVC::sampleSessionRows(const base::Value& sessions,
                                                            const base::Value& lastFriendNotify,
                                                            const std::function<bool(const std::string&)>& isPinned)
{
    std::vector<base::Value> pinned;
    std::vector<base::Value> others;
    base::Value notice;
    int64_t noticeTime = 0;
    // A notice row is built only from a non-empty object. Its verb depends on State being 0, 1 or
    // 2, and any other state adds no text.
    if (lastFriendNotify.is_object() && !lastFriendNotify.empty()) {
        const int64_t state = PayloadJson::integer(lastFriendNotify, "State");
        const char* verb = state == 0 ? "请求加为好友。" : state == 1 ? "已同意加为好友。" : state == 2 ? "已拒绝加为好友。" : "";
        noticeTime = PayloadJson::integer(lastFriendNotify, "LastUpdateTime");
        notice = {{"XmppId", "FriendNotify"},
                  {"ChatType", 3},
                  {"MsgType", 1},
                  {"Content", PayloadJson::text(lastFriendNotify, "Name") + verb},
                  {"MsgDateTime", noticeTime}};
    }
    bool noticePlaced = notice.is_null();
    if (sessions.is_array()) {
        for (const base::Value& row : sessions) {
            // An empty isPinned treats every row as unpinned. Pinned rows are never compared with
            // the notice's time.
            if (isPinned && isPinned(PayloadJson::text(row, "XmppId"))) {
                pinned.push_back(row);
                continue;
            }
            if (!noticePlaced && PayloadJson::integer(row, "MsgDateTime") < noticeTime) {
                others.push_back(notice);
                noticePlaced = true;
            }
            others.push_back(row);
        }
    }
    // If no unpinned row is older than the notice, the notice goes last. A sessions value that is
    // not an array yields just the notice.
    if (!noticePlaced) others.push_back(notice);
    pinned.insert(pinned.end(), others.begin(), others.end());
    return pinned;
}

void ZRFontSettingVC::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(ProfileStyle::text("custom_font_size_entrance"));
    toolkit::setBackgroundColor(view(), Qt::white);
    chatDatasource_ = AppearanceSamples::fontSamples();

    // The two pages side by side in a view one page wide that pages when
    // dragged or turned by the wheel, as well as by its dots.
    pages_ = new PagingScrollView(view());
    pages_->setObjectName(QStringLiteral("fontPages"));
    pages_->setPagingEnabled(true);
    toolkit::setBackgroundColor(pages_, Qt::white);
    connect(pages_, &PagingScrollView::didScroll, this, [this](const QPointF& offset) {
        const double w = width();
        if (w <= 0) return;
        // Rounds the offset to the nearest page and clamps it to 0 or 1. With a width of 375, x
        // 180 gives page 0 and x 200 gives page 1.
        page_ = std::clamp(static_cast<int>((offset.x() + w / 2) / w), 0, 1);
        static_cast<PageControl*>(pageControl_)->setCurrentPage(page_);
    });
    chatTable_ = new toolkit::TableView(pages_->contentView());
    chatTable_->setObjectName(QStringLiteral("sampleChatTable"));
    chatTable_->setSeparatorsVisible(false);
    chatTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolkit::setBackgroundColor(chatTable_, UIColorUtility::zarvoChatBgColor());
    chatTable_->setDataSource(this);
    chatTable_->setDelegate(this);
    sessionTable_ = new toolkit::TableView(pages_->contentView());
    sessionTable_->setObjectName(QStringLiteral("sampleSessionTable"));
    sessionTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolkit::setBackgroundColor(sessionTable_, Qt::white);
    sessionTable_->setDataSource(this);
    sessionTable_->setDelegate(this);

    // The slider starts in the bottom 170 points of the current size; layoutSubviews sets that
    // frame again on every resize.
    const double w = width();
    const double h = height();
    slider_ = new ZRSliderView(QRectF(0, h - 170, w, 170), view());
    slider_->setDelegate(this);
    auto* dots = new PageControl(view());
    dots->setObjectName(QStringLiteral("pageControl"));
    dots->setNumberOfPages(2);
    dots->setCurrentPage(0);
    dots->setPageIndicatorTintColor(QColor(0xD0, 0xD0, 0xD0));
    dots->setCurrentPageIndicatorTintColor(toolkit::rgba(0x1687E9));
    connect(dots, &PageControl::valueChanged, this, [this](int page) { showPage(page); });
    pageControl_ = dots;
    pageControl_->raise();
    // This runs after the session table exists, because the loaded result reloads that table.
    loadSessions();
    layoutSubviews();
}

void ZRFontSettingVC::layoutSubviews()
{
    // Nothing is laid out before viewDidLoad has created the slider.
    if (!slider_) return;
    const double w = width();
    const double h = height();
    toolkit::setFrame(pages_, 0, 0, w, h - 170);
    pages_->setContentSize(QSizeF(2 * w, h - 170));
    // Resetting the offset keeps the current page in view after the width changes.
    pages_->setContentOffset(QPointF(page_ * w, 0));
    toolkit::setFrame(chatTable_, 0, 0, w, h - 170);
    toolkit::setFrame(sessionTable_, w, 0, w, h - 170);
    toolkit::setFrame(slider_, 0, h - 170, w, 170);
    toolkit::setFrame(pageControl_, 0, h - 170 + 10, w, 20);
    // The dots overlap the slider strip 10 points from its top and are raised so the slider cannot
    // cover them.
    pageControl_->raise();
}

void ZRFontSettingVC::showPage(int page)
{
    page_ = std::clamp(page, 0, 1);
    static_cast<PageControl*>(pageControl_)->setCurrentPage(page_);
    // The scroll is animated, and the didScroll handler then derives the same page from the
    // offset.
    pages_->setContentOffset(QPointF(page_ * width(), 0), true);
}

void ZRFontSettingVC::loadSessions()
{
    QPointer<ZRFontSettingVC> self(this);
    base::GlobalQueue::shared()->async([self] {
        auto manager = KX_IMManager::sharedInstance();
        auto store = IMDataManager::shareInstance();
        // Without a data store the notice is an empty value, so no friend-request row is added.
        const base::Value notice = store ? store->getLastFriendNotify() : base::Value();
        const base::Value sessions = manager->getSessionList();
        std::vector<base::Value> rows = sampleSessionRows(
            sessions, notice, [manager](const std::string& jid) { return manager->isStickWithJid(jid); });
        // The rows are moved into the main-queue task. The QPointer check drops them if the screen
        // is gone by then.
        base::MainQueue::shared()->async([self, rows = std::move(rows)] {
            if (!self) return;
            self->sessionRows_ = rows;
            self->sessionTable_->reloadData();
        });
    });
}

void ZRFontSettingVC::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void ZRFontSettingVC::viewWillDisappear(bool animated)
{
    ZarvoViewController::viewWillDisappear(animated);
    // Nothing is sent unless the slider has changed since the last send.
    if (!isValueChanged_) return;
    const base::Value info = ZarvoUserCacheManager::shareInstance().appObjectForKey(ZRCommon::kCurrentFontInfo);
    // An object is sent as JSON text; any other value is sent as an empty string.
    const std::string value = info.is_object() ? info.dump() : std::string();
    const base::Value keyValues = base::Value::array({base::Value{{"key", ZRCommon::kCurrentFontInfo}, {"value", value}}});
    base::GlobalQueue::shared()->async([keyValues] { KX_IMManager::sharedInstance()->setConfigForKeyValues(keyValues); });
    // Clearing the flag means a later disappearance without new changes sends nothing.
    isValueChanged_ = false;
}

void ZRFontSettingVC::sliderViewDidChangeSelectedValue(ZRSliderView&, int)
{
    // The value argument is ignored. Both tables are reloaded, and the notification tells
    // observers such as the dress-up menu to reload as well.
    chatTable_->reloadData();
    sessionTable_->reloadData();
    isValueChanged_ = true;
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationCurrentFontUpdate);
}

int ZRFontSettingVC::numberOfRowsInSection(toolkit::TableView& tableView, int)
{
    // The tables are told apart by address, so any table other than chatTable_ is treated as the
    // session table.
    return &tableView == chatTable_ ? static_cast<int>(chatDatasource_.size()) : static_cast<int>(sessionRows_.size());
}

double ZRFontSettingVC::heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    if (&tableView == chatTable_)
        return AppearanceSampleChatCell::heightFor(tableView, chatDatasource_[static_cast<size_t>(indexPath.row)]);
    return AppearanceSampleSessionCell::getCellHeight();
}

toolkit::TableViewCell* ZRFontSettingVC::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                               const toolkit::IndexPath& indexPath)
{
    if (&tableView == chatTable_)
        return AppearanceSampleChatCell::cellFor(tableView, chatDatasource_[static_cast<size_t>(indexPath.row)]);
    const base::Value& row = sessionRows_[static_cast<size_t>(indexPath.row)];
    // Session cells are reused per ChatType; for example, the friend-request row uses "Cell
    // ChatType(3)".
    const QString identifier = QStringLiteral("Cell ChatType(%1)").arg(PayloadJson::integer(row, "ChatType"));
    auto* cell = qobject_cast<AppearanceSampleSessionCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = new AppearanceSampleSessionCell(identifier);
    cell->setInfoDic(row);
    std::string name = PayloadJson::text(row, "Name");
    // The friend-request row gets a fixed title. Other rows with no Name fall back to the part of
    // XmppId before '@', so "u1@host" gives "u1", and an id without '@' is used whole.
    if (PayloadJson::text(row, "XmppId") == "FriendNotify") name = "新的好友";
    if (name.empty()) {
        const std::string jid = PayloadJson::text(row, "XmppId");
        name = jid.substr(0, jid.find('@'));
    }
    cell->setName(QString::fromStdString(name));
    // refreshUI runs after setInfoDic and setName so that it sees both.
    cell->refreshUI();
    return cell;
}
