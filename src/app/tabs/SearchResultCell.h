#pragma once
#include "toolkit/lists/TableViewCell.h"

#include "base/Value.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// A row of the global search: a user (round head, grey when offline, the
// user's description) or a group (rounded head, the group's topic).
class SearchResultCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit SearchResultCell(const QString& reuseIdentifier);

    const base::Value& resultInfo() const { return resultInfo_; }
    // A reused row shows its new result at once, not at its next resize.
    void setResultInfo(const base::Value& info);
    bool isGroup() const { return isGroup_; }
    void setIsGroup(bool group);

    QLabel* nameLabel() const { return name_; }
    QLabel* descLabel() const { return desc_; }
    toolkit::ImageView* headView() const { return head_; }

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent* event) override;

private:
    base::Value resultInfo_ = base::Value::object();
    bool isGroup_ = false;
    toolkit::ImageView* head_;
    QLabel* name_;
    QLabel* desc_;
};
