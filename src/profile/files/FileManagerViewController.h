#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "im/model/Message.h"

#include "toolkit/lists/TableViewDataSource.h"

#include <map>
#include <string>
#include <vector>

class FileManagerCell;
class QPushButton;
namespace toolkit {
class TableView;
}

// My files: every file message kept in the store, from all conversations,
// grouped by day, newest first. Browse mode (a plain push): a tap opens the
// file preview. Pick mode (presented by a chat inside its own navigation
// controller): the user ticks files and sends them again into that chat,
// without uploading them again. In both modes a swipe deletes the file
// message and its downloaded copy.
class FileManagerViewController : public ZarvoViewController,
                                  public toolkit::TableViewDataSource,
                                  public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kGroupSaveType = 2;

    explicit FileManagerViewController(QWidget* parent = nullptr);

    void setIsSelect(bool isSelect) { isSelect_ = isSelect; }
    bool isSelect() const { return isSelect_; }
    void setUserId(const std::string& userId) { userId_ = userId; }
    void setMessageSaveType(int type) { messageSaveType_ = type; }

    // The day keys in display order and their files.
    const std::vector<std::string>& fileKeys() const { return fileKeys_; }
    const std::map<std::string, std::vector<MessagePtr>>& filesDic() const { return filesDic_; }
    const std::vector<MessagePtr>& selectArr() const { return selectArr_; }
    QPushButton* sendButton() const { return sendButton_; }
    toolkit::TableView* tableView() const { return tableView_; }

    // Groups messages (newest first) by day.
    void parseFiles(const std::vector<MessagePtr>& messages);
    // "common_send": sends the picked files, then dismisses.
    void sendFiles();
    void cancel();
    // The swipe's delete of a row.
    void deleteRow(const toolkit::IndexPath& indexPath);

    int numberOfSectionsInTableView(toolkit::TableView& tableView) override;
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    double heightForHeaderInSection(toolkit::TableView& tableView, int section) override;
    QWidget* viewForHeaderInSection(toolkit::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    const MessagePtr& messageAt(const toolkit::IndexPath& indexPath) const;
    bool isPicked(const MessagePtr& message) const;
    void updateSendButton();

    bool isSelect_ = false;
    std::string userId_;
    int messageSaveType_ = 1;
    std::map<std::string, std::vector<MessagePtr>> filesDic_;
    std::vector<std::string> fileKeys_;
    std::vector<MessagePtr> selectArr_;
    toolkit::TableView* tableView_ = nullptr;
    QWidget* bottomView_ = nullptr;
    QPushButton* sendButton_ = nullptr;
};
