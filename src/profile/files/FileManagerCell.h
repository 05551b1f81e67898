#pragma once
#include "im/model/Message.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <QPointF>

#include <functional>

class QLabel;
class QPushButton;
namespace toolkit {
class ImageView;
}

// One row of my files: a checkbox (pick mode), the file kind's icon, the
// name, the size, the date with where it came from or went, and the status
// (downloaded, not downloaded, sent). Dragging the row to the left reveals
// its delete button, as a swipe does.
class FileManagerCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kDeleteWidth = 70;

    explicit FileManagerCell(const QString& reuseIdentifier);

    void setCellMessage(const MessagePtr& message);
    const MessagePtr& message() const { return message_; }
    void setIsSelect(bool isSelect);
    bool isSelect() const { return isSelect_; }
    void setCellSelected(bool selected);
    bool isCellSelected() const { return selected_; }

    // The swipe's delete button: shown, or hidden again.
    void revealDelete(bool shown);
    bool isDeleteRevealed() const { return revealed_; }
    void setOnDelete(std::function<void(FileManagerCell&)> onDelete) { onDelete_ = std::move(onDelete); }
    void prepareForReuse() override;

    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* sizeLabel() const { return sizeLabel_; }
    QLabel* descLabel() const { return descLabel_; }
    QLabel* statusLabel() const { return statusLabel_; }
    toolkit::ImageView* fileIcon() const { return fileIcon_; }
    toolkit::ImageView* selectBtn() const { return selectBtn_; }
    QPushButton* deleteButton() const { return deleteButton_; }

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MessagePtr message_;
    bool isSelect_ = false;
    bool selected_ = false;
    bool revealed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
    QString fullName_;
    toolkit::ImageView* selectBtn_;
    toolkit::ImageView* fileIcon_;
    QLabel* nameLabel_;
    QLabel* sizeLabel_;
    QLabel* descLabel_;
    QLabel* statusLabel_;
    QPushButton* deleteButton_;
    std::function<void(FileManagerCell&)> onDelete_;
};
