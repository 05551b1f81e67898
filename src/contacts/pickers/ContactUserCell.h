#pragma once
#include "toolkit/lists/TableViewCell.h"

#include "base/Value.h"

#include <string>

class QLabel;
namespace toolkit {
class ImageView;
}

// A recent conversation in the forwarding picker (60 points): the user's
// head image (grey unless online) with the busy or away mark, the group's
// image, or the system notices' speaker; and the name.
class ContactUserCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit ContactUserCell(const QString& reuseIdentifier);
    ~ContactUserCell() override;

    static double getCellHeight() { return 60; }

    const std::string& jid() const { return jid_; }
    void setJid(const std::string& jid) { jid_ = jid; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    void setInfoDic(const base::Value& row) { infoDic_ = row; }
    bool isGroup() const { return isGroup_; }
    void setIsGroup(bool group) { isGroup_ = group; }
    bool isSystem() const { return isSystem_; }
    void setIsSystem(bool system) { isSystem_ = system; }
    void refreshUI();

    QLabel* nameLabel() const { return name__; }
    QLabel* presenceMark() const { return prefrence_; }

protected:
    void layoutSubviews() override;

private:
    std::string jid_;
    std::string name_;
    base::Value infoDic_;
    bool isGroup_ = false;
    bool isSystem_ = false;
    toolkit::ImageView* header_;
    QLabel* name__;
    QLabel* prefrence_;
    QWidget* line_;
};
