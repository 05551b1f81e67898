#pragma once
#include "toolkit/lists/TableViewCell.h"

#include <QString>

class ArrowView;
class QLabel;

// A group title of the friend list: an arrow that turns when the group
// opens, the title and a count at the right.
class FriendTitleListCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kTurnDuration = 0.1;

    explicit FriendTitleListCell(const QString& reuseIdentifier);

    // The chat font size + 22.
    static double getCellHeight();

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString desc() const { return desc_; }
    void setDesc(const QString& desc) { desc_ = desc; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void refresh();

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* countLabel() const { return countLabel_; }
    ArrowView* arrow() const { return arrow_; }

protected:
    void layoutSubviews() override;

private:
    QString title_;
    QString desc_;
    bool expanded_ = false;
    ArrowView* arrow_;
    QLabel* titleLabel_;
    QLabel* countLabel_;
    QWidget* line_;
};
