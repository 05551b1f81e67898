#pragma once
#include "contacts/session/SessionCellV2Delegate.h"

#include "app/seams/MainTabView.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "base/DispatchQueue.h"
#include "base/Value.h"

#include <QPointer>

#include <optional>
#include <unordered_map>
#include <vector>

class HeaderLoadingView;
class SessionCellV2;
namespace toolkit {
class TableView;
class ViewController;
}

// The chat tab: the user's conversations, pinned ones first, then the others
// newest first with the row of the newest friend request among them. It
// writes the main screen's title from the connection's work state, shows a
// moving loading bar under the navigation bar while the client connects or
// receives, pins, marks read and deletes conversations from the rows'
// buttons, opens a conversation on a tap and jumps from one unread
// conversation to the next when the chat tab is tapped twice.
//
// List notifications rebuild the list at most once per half second; a
// rebuild reads the store off the main thread and changes only the rows
// that changed (inserted, removed, moved or reloaded), so the other rows are
// not laid out again. While the first list is read, the main thread makes
// the row widgets one screen needs.
class SessionView : public MainTabView, public toolkit::TableViewDataSource, public toolkit::TableViewDelegate,
                    public SessionCellV2Delegate {
    Q_OBJECT
public:
    static constexpr double kRebuildPause = 0.5;
    // News that never pauses still rebuilds the list this often.
    static constexpr double kRebuildLongestWait = 1.0;
    static constexpr const char* kReaderListQueue = "update reader list queue";

    explicit SessionView(QWidget* parent = nullptr);
    ~SessionView() override;

    toolkit::TableView* tableView() const { return tableView_; }
    const std::vector<base::Value>& recentContactArray() const { return rows_; }
    // Rows (row numbers) with unread messages, as last handed over.
    const std::vector<int>& notReaderIndexPathList() const { return unreadRows_; }
    int currentNotReaderIndex() const { return currentNotReaderIndex_; }
    SessionCellV2* currentCell() const;
    std::optional<int> swIndexPath() const { return swRow_; }
    HeaderLoadingView* loadingView() const;
    // True while a rebuild's store read is on its way (tests wait for it).
    bool isRebuilding() const { return rebuilding_ > 0; }

    void reloadTableView();
    void refreshTableView();
    void updateNavBar() override;
    void scrollToNotReadMsg() override;
    // The end of a scroll by the user: the next jump starts from the first
    // visible row.
    void scrollingEnded();
    // What a tap on the row does.
    void selectRow(int row);

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(toolkit::TableView& tableView, bool willDecelerate) override;

    void sessionCellLeftButtonPressed(SessionCellV2& cell, int index) override;
    void sessionCellRightButtonPressed(SessionCellV2& cell, int index) override;
    void sessionCellSwipeStateChanged(SessionCellV2& cell, int state) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void tabDidShow() override;
    void tabDidHide() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void install(std::vector<base::Value> rows);
    void prepareRowCells();
    void readShownHeadFiles();
    void rebuildUnreadRows();
    void showLoadingBar(bool shown);
    void setTitleForCount();
    void push(toolkit::ViewController* screen);
    std::optional<int> rowOf(const SessionCellV2& cell) const;
    void closeOpenButtons();

    toolkit::TableView* tableView_;
    bool willRefreshTableview_ = true;
    std::vector<base::Value> rows_;
    std::optional<int> swRow_;
    QPointer<SessionCellV2> currentCell_;
    QPointer<HeaderLoadingView> loadingView_;
    std::vector<int> unreadRows_;
    int currentNotReaderIndex_ = 0;
    base::QueuePtr readerQueue_;
    int rebuilding_ = 0;
    // When the first news the pending rebuild waits for came (negative: none waits).
    double rebuildWaitingSince_ = -1;
    bool loaded_ = false;
    double rowHeight_ = 0;
    // One-to-one row widgets made while the first list is read.
    std::vector<QPointer<SessionCellV2>> readyCells_;
    // The head file names of the people in the first rows shown, read at
    // once while the first list goes in (by jid).
    std::unordered_map<std::string, std::string> shownHeadFiles_;
};
