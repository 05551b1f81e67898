#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "profile/dressup/AppearanceSamples.h"
#include "profile/dressup/ZRSliderView.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "base/Value.h"

#include <vector>

class PagingScrollView;
class QWidget;
namespace toolkit {
class TableView;
}

// The chat font size: a five-tick slider and two sample pages drawn at the
// chosen size (a short chat and the user's own conversation list). The size
// is stored as soon as the slider moves to another tick and announced with
// "kNotificationCurrentFontUpdate"; leaving after a change copies it to the
// server.
class ZRFontSettingVC : public ZarvoViewController,
                        public toolkit::TableViewDataSource,
                        public toolkit::TableViewDelegate,
                        public ZRSliderViewDelegate {
    Q_OBJECT
public:
    explicit ZRFontSettingVC(QWidget* parent = nullptr);

    // The conversation rows of the second page: the pinned rows first, then
    // the others with the newest friend request put before the first row
    // older than it (or last).
    static std::vector<base::Value> sampleSessionRows(const base::Value& sessions, const base::Value& lastFriendNotify,
                                                      const std::function<bool(const std::string&)>& isPinned);

    void sliderViewDidChangeSelectedValue(ZRSliderView& slider, int index) override;
    bool isValueChanged() const { return isValueChanged_; }
    ZRSliderView* sliderView() const { return slider_; }
    toolkit::TableView* chatTableView() const { return chatTable_; }
    toolkit::TableView* sessionTableView() const { return sessionTable_; }
    const std::vector<base::Value>& sessionDatasource() const { return sessionRows_; }
    // Shows page 0 (chat) or 1 (conversations).
    void showPage(int page);
    int currentPage() const { return page_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    void loadSessions();

    std::vector<AppearanceSample> chatDatasource_;
    std::vector<base::Value> sessionRows_;
    PagingScrollView* pages_ = nullptr;
    toolkit::TableView* chatTable_ = nullptr;
    toolkit::TableView* sessionTable_ = nullptr;
    QWidget* pageControl_ = nullptr;
    ZRSliderView* slider_ = nullptr;
    int page_ = 0;
    bool isValueChanged_ = false;
};
