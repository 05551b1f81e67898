/*
 * Shows the stored file messages as a table with one section per day key, and in pick mode
 * collects ticked messages and sends them again. viewDidLoad loads the messages through parseFiles
 * into filesDic_ and fileKeys_, which together are the table's model: fileKeys_ gives the section
 * order and filesDic_ the rows of each section. The data source methods and messageAt only read
 * that pair, deleteRow edits it in step with the table, and selectArr_ holds the picks of pick
 * mode. setIsSelect, setUserId and setMessageSaveType must be called before the view loads,
 * because the send bar and the cancel item are built only in viewDidLoad.
 */
#include "profile/files/FileManagerViewController.h"

#include "profile/common/ProfileNeighbours.h"
#include "profile/common/ProfileStyle.h"
#include "profile/files/FileManagerCell.h"
#include "profile/files/FileMessageFacts.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/MessageTypes.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

FileManagerViewController::FileManagerViewController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("FileManagerViewController"));
}

void FileManagerViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(ProfileStyle::text("explore_tab_my_file"));
    // The model is filled before the table exists, so the table's first data source calls already
    // see every day.
    parseFiles(KX_IMManager::sharedInstance()->getMsgsForMsgType(kMessageTypeFile));

    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName(QStringLiteral("fileTableView"));
    tableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(tableView_, Qt::white);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // isSelect_ is read only here for building the bar, so pick mode set after loading gets no
    // send bar and no cancel item.
    if (isSelect_) {
        bottomView_ = ProfileStyle::makeFilledView(view(), Qt::white);
        bottomView_->setObjectName(QStringLiteral("sendBar"));
        bottomView_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        QWidget* line = ProfileStyle::makeFilledView(bottomView_, UIColorUtility::zarvoSplitLineColor());
        line->setObjectName(QStringLiteral("sendBarLine"));
        sendButton_ = new QPushButton(bottomView_);
        sendButton_->setObjectName(QStringLiteral("sendButton"));
        sendButton_->setText(ProfileStyle::text("common_send"));
        sendButton_->setFont(toolkit::Fonts::systemFont(16));
        sendButton_->setFlat(true);
        sendButton_->setStyleSheet(QStringLiteral("QPushButton { color: #007AFF; border: none; }"
                                                  "QPushButton:disabled { color: #C7C7CC; }"));
        connect(sendButton_, &QPushButton::clicked, this, &FileManagerViewController::sendFiles);
        // The button starts disabled, since nothing is picked yet.
        updateSendButton();
        auto* cancelItem = new toolkit::BarButtonItem(ProfileStyle::text("common_cancel"), [this] { cancel(); });
        cancelItem->setObjectName(QStringLiteral("cancelButton"));
        navigationItem()->setRightBarButtonItem(cancelItem);
    }
    layoutSubviews();
}

void FileManagerViewController::layoutSubviews()
{
    // layoutSubviews can run before viewDidLoad has built the table, and nothing is placed until
    // then.
    if (!tableView_) return;
    const double w = width();
    const double h = height();
    if (isSelect_) {
        // Pick mode leaves a 44-high send bar at the bottom: with h = 600 the table spans 0..556
        // and the bar 556..600. The send button sits 7 down inside the bar, is 50 wide, and ends
        // 20 from the right edge.
        toolkit::setFrame(tableView_, 0, 0, w, h - 44);
        toolkit::setFrame(bottomView_, 0, h - 44, w, 44);
        if (auto* line = bottomView_->findChild<QWidget*>(QStringLiteral("sendBarLine"))) ProfileStyle::placeHairline(line, 0, 0, w);
        toolkit::setFrame(sendButton_, w - 70, 7, 50, 30);
    } else {
        toolkit::setFrame(tableView_, 0, 0, w, h);
    }
}

void FileManagerViewController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // This redraws the rows, for example the status of a file downloaded from the preview, but
    // does not regroup them; the model changes only through parseFiles and deleteRow.
    if (tableView_) tableView_->reloadData();
}

void FileManagerViewController::parseFiles(const std::vector<MessagePtr>& messages)
{
    // Regrouping starts from empty, so calling it again replaces the model rather than adding to
    // it.
    filesDic_.clear();
    fileKeys_.clear();
    for (const MessagePtr& message : messages) {
        if (!message) continue;
        const std::string key = FileMessageFacts::dayKey(message->messageDate);
        // A day becomes a section the first time it occurs, so sections follow the input order of
        // their first message, and rows keep input order within a day. Null messages are skipped.
        if (!filesDic_.count(key)) fileKeys_.push_back(key);
        filesDic_[key].push_back(message);
    }
}

const MessagePtr& FileManagerViewController::messageAt(const toolkit::IndexPath& indexPath) const
{
    // Precondition: section and row lie within the current model. The day key must exist in
    // filesDic_, which at() enforces by throwing.
    return filesDic_.at(fileKeys_[static_cast<size_t>(indexPath.section)])[static_cast<size_t>(indexPath.row)];
}

bool FileManagerViewController::isPicked(const MessagePtr& message) const
{
    // Matches by message id rather than by pointer, so a different MessagePtr for the same stored
    // message still counts as picked.
    return std::any_of(selectArr_.begin(), selectArr_.end(),
                       [&](const MessagePtr& m) { return m->messageId() == message->messageId(); });
}

int FileManagerViewController::numberOfSectionsInTableView(toolkit::TableView&) { return static_cast<int>(fileKeys_.size()); }

int FileManagerViewController::numberOfRowsInSection(toolkit::TableView&, int section)
{
    return static_cast<int>(filesDic_.at(fileKeys_[static_cast<size_t>(section)]).size());
}

double FileManagerViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 80; }

double FileManagerViewController::heightForHeaderInSection(toolkit::TableView&, int) { return 40; }

QWidget* FileManagerViewController::viewForHeaderInSection(toolkit::TableView& tableView, int section)
{
    // Each call builds a fresh header: a white 40-high view with the day key in bold at 15,15 and
    // a hairline at y 39.5 along its bottom edge.
    auto* header = ProfileStyle::makeFilledView(nullptr, Qt::white);
    header->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    header->setObjectName(QStringLiteral("dayHeader"));
    const double w = tableView.viewport()->width();
    toolkit::setFrame(header, 0, 0, w, 40);
    auto* label = new QLabel(header);
    label->setObjectName(QStringLiteral("dayLabel"));
    label->setFont(toolkit::Fonts::boldSystemFont(15));
    label->setText(QString::fromStdString(fileKeys_[static_cast<size_t>(section)]));
    toolkit::setFrame(label, 15, 15, w - 30, 20);
    QWidget* line = ProfileStyle::makeFilledView(header, toolkit::rgba(0xDDDDDD));
    ProfileStyle::placeHairline(line, 0, 39.5, w);
    return header;
}

toolkit::TableViewCell* FileManagerViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                         const toolkit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<FileManagerCell*>(tableView.dequeueReusableCellWithIdentifier("cell"));
    if (!cell) {
        cell = new FileManagerCell("cell");
        // The callback is installed once per new cell and survives reuse. It therefore looks up
        // the row's current index path when the swipe fires instead of capturing this one, because
        // rows shift after deletions. The QPointer skips the delete once this controller is gone.
        QPointer<FileManagerViewController> self(this);
        cell->setOnDelete([self](FileManagerCell& row) {
            if (!self || !row.tableView()) return;
            toolkit::IndexPath path;
            if (row.tableView()->indexPathForCell(&row, &path)) self->deleteRow(path);
        });
    }
    const MessagePtr& message = messageAt(indexPath);
    // Every reused cell is reset with the mode, its message and its picked state, so nothing from
    // its previous row remains.
    cell->setIsSelect(isSelect_);
    cell->setCellMessage(message);
    cell->setCellSelected(isPicked(message));
    return cell;
}

void FileManagerViewController::updateSendButton()
{
    if (sendButton_) sendButton_->setEnabled(!selectArr_.empty());
}

void FileManagerViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
    const MessagePtr message = messageAt(indexPath);
    // Browse mode pushes the preview for the message. Pick mode toggles it in selectArr_: a first
    // tap adds it and a second tap removes it.
    if (!isSelect_) {
        if (toolkit::NavigationController* nav = navigationController())
            nav->pushViewController(ProfileNeighbours::shared().makeFilePreview(message), true);
        return;
    }
    auto it = std::find_if(selectArr_.begin(), selectArr_.end(),
                           [&](const MessagePtr& m) { return m->messageId() == message->messageId(); });
    if (it == selectArr_.end()) selectArr_.push_back(message);
    else selectArr_.erase(it);
    // Only the visible cell is updated, without a reload; a cell off screen gets its tick from
    // isPicked in cellForRowAtIndexPath.
    if (auto* cell = qobject_cast<FileManagerCell*>(tableView.cellForRowAtIndexPath(indexPath)))
        cell->setCellSelected(isPicked(message));
    updateSendButton();
}

void FileManagerViewController::sendFiles()
{
    auto manager = KX_IMManager::sharedInstance();
    // Each pick is sent with its stored body, extra information and type to userId_. It goes to a
    // group when messageSaveType_ is kGroupSaveType and to a user otherwise.
    for (const MessagePtr& picked : selectArr_) {
        if (messageSaveType_ == kGroupSaveType) {
            manager->sendMessageWithInfoToGroupIdWihtMsgType(picked->message, picked->extendInformation, userId_,
                                                            picked->messageType);
        } else {
            MessagePtr sent = manager->sendMessageWithInfoToUserIdWihtMsgType(picked->message, picked->extendInformation,
                                                                            userId_, picked->messageType);
            // Only the user path posts the message-update notification, and only when the send
            // returned a message, which the notification carries both as a value and as an object.
            if (sent) {
                base::Notification note{ImNotifications::kNotificationMessageUpdate, userId_,
                                        base::Value{{"message", sent->toValue()}}, sent};
                base::NotificationCenter::defaultCenter().post(note);
            }
        }
    }
    // Dismissal comes after every send call, whatever those calls returned.
    dismissViewControllerAnimated(true);
}

void FileManagerViewController::cancel() { dismissViewControllerAnimated(true); }

void FileManagerViewController::deleteRow(const toolkit::IndexPath& indexPath)
{
    // The key is copied because the entries it names may be erased below.
    const std::string key = fileKeys_[static_cast<size_t>(indexPath.section)];
    std::vector<MessagePtr>& files = filesDic_[key];
    const MessagePtr message = files[static_cast<size_t>(indexPath.row)];
    auto manager = KX_IMManager::sharedInstance();
    // The downloaded copy is removed first, while the message body still gives its path; then the
    // stored message is deleted, then the row is removed from the model.
    FileMessageFacts::of(*message, manager->getDownloadFilePath()).removeLocalCopy();
    manager->deleteMsg(*message, "");
    files.erase(files.begin() + indexPath.row);
    // The model is changed before the table is told, so the row counts the table asks for already
    // match. An emptied day drops its section, which renumbers every later section, so the whole
    // table reloads; otherwise only that one row is removed.
    if (files.empty()) {
        filesDic_.erase(key);
        fileKeys_.erase(fileKeys_.begin() + indexPath.section);
        tableView_->reloadData();
    } else {
        tableView_->deleteRowsAtIndexPaths({indexPath});
    }
}
