#pragma once
#include "general/controls/VRadioButtonDelegate.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>

// A selectable button with a round mark, as the member pickers put in their
// rows. Buttons of one group id turn each other off: selecting one by a tap
// unchecks the others of its group (quietly). A row that gives each member
// its own group id gets a check box.
//
// The group registry (group id -> the buttons made with it) is process-wide,
// owns nothing and is touched on the GUI thread only. A button stays listed
// under the id it was made with, even after setGroupId.
class VRadioButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kMarkSide = 16;
    static constexpr double kTitleLeft = 21;

    // initWithDelegate:groupId:
    VRadioButton(VRadioButtonDelegate* delegate, const QString& groupId, QWidget* parent = nullptr);
    ~VRadioButton() override;

    QString groupId() const { return groupId_; }
    // Replaces the id the taps look in; the registration stays.
    void setGroupId(const QString& groupId) { groupId_ = groupId; }
    bool checked() const { return checked_; }
    // The selected look and `checked`; nothing is reported.
    void setChecked(bool checked);
    bool isSelected() const { return selected_; }
    VRadioButtonDelegate* delegate() const { return delegate_; }
    void setDelegate(VRadioButtonDelegate* delegate) { delegate_ = delegate; }

    // The buttons registered under a group id, oldest first.
    static QList<VRadioButton*> buttonsInGroup(const QString& groupId);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onTap();

    VRadioButtonDelegate* delegate_;
    QImage markNormal_;
    QImage markSelected_;
    QString groupId_;
    QString registeredId_;
    bool checked_ = false;
    bool selected_ = false;
};
