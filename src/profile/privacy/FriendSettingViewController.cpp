/*
 * Lists eight privacy rows in one table: four friend-verification modes, a spacer and three
 * receive-message limits. viewDidLoad builds the rows untouched, then reads both settings from
 * KX_IMManager on a global queue. It applies the results and reloads on the main queue. A tap
 * writes that row's setting through the manager and ticks it only if accepted. The question row
 * instead pushes PrivacyQuestionEditor, whose callback reaches setQuestionAnswer. selectOnly keeps
 * one tick per group.
 */
#include "profile/privacy/FriendSettingViewController.h"

#include "profile/common/ProfileStyle.h"
#include "profile/privacy/PrivacyQuestionEditor.h"
#include "profile/privacy/PrivacySettingCell.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

FriendSettingViewController::FriendSettingViewController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("FriendSettingViewController"));
}

std::vector<PrivacySettingItem> FriendSettingViewController::initialRows()
{
    std::vector<PrivacySettingItem> rows;
    // isReceMsgSetting is the opposite of verify, so each non-spacer row belongs to exactly one
    // group.
    auto add = [&rows](bool verify, int mode, const char* key) {
        PrivacySettingItem item;
        item.isVerifyMode = verify;
        item.isReceMsgSetting = !verify;
        item.mode = mode;
        item.title = ProfileStyle::text(key).toStdString();
        rows.push_back(item);
    };
    add(true, 3, "ps_all_allow");
    add(true, 1, "ps_validation");
    add(true, 2, "ps_question_answer");
    add(true, 0, "ps_all_refuse");
    // The spacer has every flag false apart from isCap, so reading and selection both skip it.
    PrivacySettingItem cap;
    cap.isCap = true;
    rows.push_back(cap);
    add(false, 2, "pms_all_allow");
    add(false, 1, "pms_only_friend");
    add(false, 0, "pms_all_refuse");
    return rows;
}

bool FriendSettingViewController::applyReadSettings(std::vector<PrivacySettingItem>& rows,
                                                    const std::optional<base::Value>& verify,
                                                    const std::optional<int32_t>& limit)
{
    // Verify rows are touched only when the value read is an object.
    const bool verifyRead = verify && verify->is_object();
    for (PrivacySettingItem& item : rows) {
        if (item.isVerifyMode && verifyRead) {
            // If the read mode is 2, only the question row is ticked, and only that row gets the
            // question and answer copied in.
            item.isSelected = item.mode == PayloadJson::integer(*verify, "mode");
            if (item.isSelected) {
                item.question = PayloadJson::text(*verify, "question");
                item.answer = PayloadJson::text(*verify, "answer");
            }
        } else if (item.isReceMsgSetting && limit) {
            // A read limit of 1 ticks the friends-only row and unticks the other two.
            item.isSelected = item.mode == *limit;
        }
    }
    // One failed read still lets the other kind be applied, but the result is false.
    return verifyRead && limit.has_value();
}

void FriendSettingViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    // The rows exist before any read returns, so the table has content at once.
    dataSource_ = initialRows();
    // The read starts before the table exists; the main-queue reply checks tableView_ before
    // reloading.
    updateMySetting();
    setTitle(ProfileStyle::text("privacy_settings"));
    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName(QStringLiteral("privacyTableView"));
    tableView_->setSeparatorsVisible(false);
    tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolkit::setBackgroundColor(tableView_, UIColorUtility::zarvoTableDefaultColor());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    layoutSubviews();
}

void FriendSettingViewController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    // Only when set does each appearance show the navigation bar again.
    if (oldNavHidden_) {
        if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    }
}

void FriendSettingViewController::layoutSubviews()
{
    if (tableView_) toolkit::setFrame(tableView_, 0, 0, width(), height());
}

void FriendSettingViewController::updateMySetting()
{
    // The weak pointer makes the reply drop silently if the screen is gone.
    QPointer<FriendSettingViewController> self(this);
    base::GlobalQueue::shared()->async([self] {
        auto manager = KX_IMManager::sharedInstance();
        const std::string jid = manager->getLastJid();
        const std::optional<base::Value> verify = manager->getVerifyFreindModeWithXmppId(jid);
        const std::optional<int32_t> limit = manager->getReceiveMsgLimitWithXmppId(jid);
        // Results are copied into the main-queue task, so rows and the table are only touched on
        // the main thread.
        base::MainQueue::shared()->async([self, verify, limit] {
            if (!self) return;
            const bool read = applyReadSettings(self->dataSource_, verify, limit);
            if (self->tableView_) self->tableView_->reloadData();
            // The reload comes first, so whichever half was read is shown even when the alert
            // follows.
            if (!read) self->showFailure("privacy_read_faild");
        });
    });
}

int FriendSettingViewController::numberOfRowsInSection(toolkit::TableView&, int)
{
    return static_cast<int>(dataSource_.size());
}

double FriendSettingViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath)
{
    // Spacer rows are 20 points; setting rows follow the font size.
    return dataSource_[static_cast<size_t>(indexPath.row)].isCap ? 20 : PrivacySettingCell::getCellHeight();
}

toolkit::TableViewCell* FriendSettingViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                           const toolkit::IndexPath& indexPath)
{
    const PrivacySettingItem& item = dataSource_[static_cast<size_t>(indexPath.row)];
    if (item.isCap) {
        // Spacer cells use their own reuse pool and are configured only when first created.
        toolkit::TableViewCell* cap = tableView.dequeueReusableCellWithIdentifier("Cap Cell");
        if (!cap) {
            cap = new toolkit::TableViewCell("Cap Cell");
            cap->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
            cap->setSeparatorVisible(false);
            toolkit::setBackgroundColor(cap, Qt::transparent);
        }
        return cap;
    }
    // If the dequeued cell is not a PrivacySettingCell, the cast yields null and a new cell is
    // made.
    auto* cell = qobject_cast<PrivacySettingCell*>(tableView.dequeueReusableCellWithIdentifier("Setting Cell"));
    if (!cell) cell = new PrivacySettingCell("Setting Cell");
    cell->setItem(item);
    cell->refreshUI();
    // The name is reset on each reuse, so it always matches the current row.
    cell->setObjectName(QStringLiteral("privacyRow%1").arg(indexPath.row));
    return cell;
}

void FriendSettingViewController::selectOnly(size_t row)
{
    // The group comes from the tapped row; for row 5 (receive mode 2), rows 5 to 7 change and the
    // verify rows are untouched.
    const bool verify = dataSource_[row].isVerifyMode;
    for (size_t i = 0; i < dataSource_.size(); ++i) {
        PrivacySettingItem& item = dataSource_[i];
        if (item.isCap || item.isVerifyMode != verify) continue;
        item.isSelected = i == row;
    }
}

void FriendSettingViewController::showFailure(const char* messageKey)
{
    auto* alert = new toolkit::AlertView(ProfileStyle::text("common_prompt"), ProfileStyle::text(messageKey), nullptr,
                                         ProfileStyle::text("common_got_it"));
    alert->setObjectName(QStringLiteral("privacyAlert"));
    alert->show();
}

void FriendSettingViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView,
                                                          const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
    const size_t row = static_cast<size_t>(indexPath.row);
    // Copied, since selectOnly and the editor callback may change dataSource_ later.
    const PrivacySettingItem item = dataSource_[row];
    if (item.isCap) return;
    // The question row is never written directly; the editor supplies its texts first.
    if (item.isVerifyMode && item.mode == 2) {
        QPointer<FriendSettingViewController> self(this);
        auto* editor = new PrivacyQuestionEditor(item.question, item.answer,
                                                 [self](const std::string& question, const std::string& answer) {
                                                     if (self) self->setQuestionAnswer(question, answer);
                                                 });
        if (toolkit::NavigationController* nav = navigationController()) nav->pushViewController(editor, true);
        else editor->deleteLater();
        return;
    }
    auto manager = KX_IMManager::sharedInstance();
    // Verify modes other than 2 are sent with an empty question and answer.
    const bool accepted = item.isVerifyMode ? manager->setVerifyFreindMode(item.mode, "", "")
                                            : manager->setReceiveMsgLimitWithMode(item.mode);
    // On refusal the ticks stay as they were.
    if (!accepted) {
        showFailure("privacy_setting_faild");
        return;
    }
    selectOnly(row);
    tableView_->reloadData();
}

void FriendSettingViewController::setQuestionAnswer(const std::string& question, const std::string& answer)
{
    for (size_t i = 0; i < dataSource_.size(); ++i) {
        PrivacySettingItem& item = dataSource_[i];
        // Only the mode-2 verify row matches; selectOnly unticks the other verify rows.
        if (item.isVerifyMode && item.mode == 2) {
            selectOnly(i);
            item.question = question;
            item.answer = answer;
        }
    }
    // The mode-2 write follows the local tick and texts.
    KX_IMManager::sharedInstance()->setVerifyFreindMode(2, question, answer);
    if (tableView_) tableView_->reloadData();
}
