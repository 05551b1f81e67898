#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "profile/privacy/PrivacySettingItem.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "base/Value.h"

#include <optional>
#include <vector>

namespace toolkit {
class TableView;
}

// The privacy settings the service keeps for the user: who may add the user
// as a friend (and with which question) and who may send the user messages.
// Read once per opening in the background; a tap writes the row's setting
// and ticks it when the service accepts, else says it failed. A read that
// fails leaves every row unticked and says so.
class FriendSettingViewController : public ZarvoViewController,
                                    public toolkit::TableViewDataSource,
                                    public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit FriendSettingViewController(QWidget* parent = nullptr);

    void setOldNavHidden(bool hidden) { oldNavHidden_ = hidden; }
    bool oldNavHidden() const { return oldNavHidden_; }

    // The eight rows, none selected.
    static std::vector<PrivacySettingItem> initialRows();
    // Marks the rows from what was read; a kind whose read failed stays
    // unticked. True when both reads succeeded.
    static bool applyReadSettings(std::vector<PrivacySettingItem>& rows, const std::optional<base::Value>& verify,
                                  const std::optional<int32_t>& limit);

    const std::vector<PrivacySettingItem>& dataSource() const { return dataSource_; }
    toolkit::TableView* tableView() const { return tableView_; }
    void updateMySetting();
    // From the question editor.
    void setQuestionAnswer(const std::string& question, const std::string& answer);

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void selectOnly(size_t row);
    void showFailure(const char* messageKey);

    bool oldNavHidden_ = false;
    std::vector<PrivacySettingItem> dataSource_;
    toolkit::TableView* tableView_ = nullptr;
};
