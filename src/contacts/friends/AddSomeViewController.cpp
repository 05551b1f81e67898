#include "contacts/friends/AddSomeViewController.h"

#include "contacts/card/FYViewController.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/friends/AddSomeCell.h"
#include "contacts/friends/FindPeopleRow.h"
#include "contacts/friends/FriendJid.h"
#include "contacts/friends/FriendSearchBar.h"

#include "general/categories/UIColorUtility.h"
#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/BuildSettings.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <QLabel>
#include <QPointer>

namespace {

// The domain of the service's second user realm: a setting, built in as the
// navigation's default XMPP domain.
std::string secondRealmDomain() {
    const base::Value domain = ZarvoUserCacheManager::shareInstance().appObjectForKey("ZarvoSecondRealmDomain");
    return domain.is_string() && !domain.get<std::string>().empty() ? domain.get<std::string>()
                                                                   : BuildSettings::kDefaultXmppDomain;
}

}  // namespace

AddSomeViewController::AddSomeViewController(QWidget* parent) : ContactsTableScreen(parent) {
    setObjectName("AddSomeViewController");
}

void AddSomeViewController::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    setTitle(QString::fromStdString(LocalizedStrings::text("common_add")));
    makeTableView(UIColorUtility::zarvoTableDefaultColor());
    headerBox_ = new QWidget;
    searchBar_ = FriendSearchBar::make(QString::fromStdString(LocalizedStrings::text("search_bar_placeholder")),
                                       UIColorUtility::spectralColorBlueColor(), this);
    searchBar_->setParent(headerBox_);
    searchBar_->setText(QString::fromStdString(searchStr_));
    tableView()->setTableHeaderView(headerBox_);
    layoutSubviews();
    tableView()->reloadData();
}

void AddSomeViewController::layoutSubviews() {
    ContactsTableScreen::layoutSubviews();
    if (!tableView() || !headerBox_) return;
    toolkit::setFrame(searchBar_, 0, 0, width(), 44);
    if (justDoIt_) {
        toolkit::setFrame(justDoIt_, 0, 44, width(), 60);
        FindPeopleRow::layout(justDoIt_, justDoItLabel_);
    }
    toolkit::setFrame(headerBox_, 0, 0, width(), justDoIt_ ? 104 : 44);
    tableView()->setTableHeaderView(headerBox_);
}

void AddSomeViewController::viewDidAppear(bool animated) {
    ZarvoViewController::viewDidAppear(animated);
    if (!fromPirun_) return;
    searchBar_->becomeFirstResponder();
    searchList();
}

void AddSomeViewController::makeHeader() {
    if (justDoIt_) return;
    justDoIt_ = new QWidget(headerBox_);
    justDoIt_->setObjectName("justDoItHeader");
    toolkit::setBackgroundColor(justDoIt_, Qt::white);
    justDoIt_->resize(width(), 60);
    justDoItLabel_ = FindPeopleRow::build(justDoIt_, QString());
    justDoItLabel_->setObjectName("justDoItLabel");
    new toolkit::TapGestureRecognizer(justDoIt_, [this](toolkit::TapGestureRecognizer&) { addFriend(); });
    justDoIt_->show();
    layoutSubviews();
}

void AddSomeViewController::setHeaderText(const QString& text) {
    if (justDoItLabel_) justDoItLabel_->setText(QStringLiteral("点击加好友: %1 (用户名)").arg(text));
}

void AddSomeViewController::searchBarTextDidBeginEditing(SearchBar*) {
    QPointer<AddSomeViewController> self(this);
    base::MainQueue::shared()->async([self] {
        if (!self) return;
        self->makeHeader();
        self->setHeaderText(self->searchBar_->text());
    });
}

void AddSomeViewController::searchBarTextDidChange(SearchBar*, const QString& searchText) {
    if (fromPirun_) {
        setHeaderText(searchText);
        return;
    }
    toolkit::DelayedCalls::cancel(this, "searchList");
    toolkit::DelayedCalls::after(this, kSearchPause, [this] { searchList(); }, "searchList");
}

void AddSomeViewController::searchBarSearchButtonClicked(SearchBar*) { searchList(); }

void AddSomeViewController::searchList() {
    const std::string text = searchBar_->text().toStdString();
    if (!fromPirun_) {
        auto manager = ContactsIm::manager();
        showResults(!text.empty() && manager ? manager->searchUserListBySearchStr(text) : base::Value());
        return;
    }
    // The service's search waits for the network: off the main thread, the
    // results applied on it.
    ++searching_;
    QPointer<AddSomeViewController> self(this);
    base::GlobalQueue::shared()->async([self, text] {
        auto manager = ContactsIm::manager();
        const auto found = manager ? manager->searchVelkoUserBySearchStr(text) : std::nullopt;
        const base::Value rows = found ? *found : base::Value();
        base::MainQueue::shared()->async([self, rows] {
            if (!self) return;
            --self->searching_;
            self->showResults(rows);
        });
    });
}

void AddSomeViewController::showResults(const base::Value& rows) {
    results_.clear();
    if (rows.is_array()) results_.assign(rows.begin(), rows.end());
    tableView()->reloadData();
}

void AddSomeViewController::addFriend() {
    if (!justDoItLabel_) return;
    const QStringList pieces = justDoItLabel_->text().split(QLatin1Char(' '));
    if (pieces.size() < 2) return;
    auto manager = ContactsIm::manager();
    const std::string domain = fromPirun_ ? secondRealmDomain() : (manager ? manager->getDomain() : std::string());
    const auto jid = FriendJid::make(pieces[1].toStdString(), domain);
    if (!jid) {
        (new toolkit::AlertView(QStringLiteral("提示"), QStringLiteral("用户名无效。"), nullptr, QStringLiteral("确定")))->show();
        return;
    }
    auto* card = new FYViewController;
    card->setUserId(*jid);
    card->setUserInfo(manager ? manager->getUserInfoByUserId(*jid) : base::Value());
    card->setIsAddFriend(true);
    if (navigationController()) navigationController()->pushViewController(card, true);
    else delete card;
}

int AddSomeViewController::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(results_.size()); }

double AddSomeViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return AddSomeCell::getCellHeight();
}

toolkit::TableViewCell* AddSomeViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                   const toolkit::IndexPath& indexPath) {
    auto* cell = static_cast<AddSomeCell*>(tableView.dequeueReusableCellWithIdentifier("Some Cell"));
    if (!cell) cell = new AddSomeCell("Some Cell");
    cell->setUserInfoDic(results_.at(static_cast<size_t>(indexPath.row)));
    cell->refreshUI();
    return cell;
}

void AddSomeViewController::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void AddSomeViewController::selectRow(int row) {
    if (row < 0 || row >= static_cast<int>(results_.size()) || !navigationController()) return;
    const base::Value& result = results_[static_cast<size_t>(row)];
    auto* card = new FYViewController;
    card->setUserId(PayloadJson::text(result, "XmppId"));
    card->setUserInfo(result);
    card->setIsAddFriend(true);
    navigationController()->pushViewController(card, true);
}
