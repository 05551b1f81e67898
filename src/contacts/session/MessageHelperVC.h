#pragma once
#include "contacts/session/SessionCellV2Delegate.h"

#include "contacts/common/ContactsTableScreen.h"


#include "base/Value.h"

#include <QPointer>

#include <optional>
#include <vector>

class SessionCellV2;
namespace toolkit {
class TableView;
}

// The unread list: only the conversations with received messages not yet
// read, one conversation row each. Tapping a row opens the conversation on
// the chat tab, directly above the main screen. Opened from the contacts
// tab and by a shake; a second shake while it is on top marks everything
// read (the navigation controller does that).
class MessageHelperVC : public ContactsTableScreen, public SessionCellV2Delegate {
    Q_OBJECT
public:
    explicit MessageHelperVC(QWidget* parent = nullptr);

    const std::vector<base::Value>& recentContactArray() const { return rows_; }

    void updateNotReadMsgList();
    void reloadTableView();
    void refreshTableView();
    void selectRow(int row);

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

    void sessionCellRightButtonPressed(SessionCellV2& cell, int index) override;
    void sessionCellSwipeStateChanged(SessionCellV2& cell, int state) override;

protected:
    void viewDidLoad() override;

private:
    std::optional<int> rowOf(const SessionCellV2& cell) const;

    std::vector<base::Value> rows_;
    bool willRefreshTableview_ = false;
    std::optional<int> swRow_;
    QPointer<SessionCellV2> currentCell_;
};
