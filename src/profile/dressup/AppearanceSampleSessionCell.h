#pragma once
#include "base/Value.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;
namespace toolkit {
class ImageView;
}

// A conversation row of the font size screen's second sample page: head
// image, name, the last message and its time, sized by the chat font size
// as the conversation list sizes its rows.
class AppearanceSampleSessionCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit AppearanceSampleSessionCell(const QString& reuseIdentifier);
    // S + (S - 4) + 40.
    static double getCellHeight();
    // The text a row shows for its last message.
    static QString contentText(const base::Value& row);

    void setInfoDic(const base::Value& row) { row_ = row; }
    void setName(const QString& name) { name_ = name; }
    void refreshUI();

    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* contentLabel() const { return contentLabel_; }
    QLabel* timeLabel() const { return timeLabel_; }

protected:
    void layoutSubviews() override;

private:
    base::Value row_;
    QString name_;
    toolkit::ImageView* head_;
    QLabel* nameLabel_;
    QLabel* contentLabel_;
    QLabel* timeLabel_;
};
