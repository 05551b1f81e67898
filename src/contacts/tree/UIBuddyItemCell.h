#pragma once
#include "toolkit/lists/TableViewCell.h"

#include <cstdint>
#include <string>

class QLabel;
class UnreadBadge;
namespace toolkit {
class ImageView;
}

// A person row of the organisation tree (and of user search results): a
// round avatar, grey while the person is not online or away, the busy or
// away mark, the name and the unread badge of the one-to-one conversation;
// indented 25 points per level. 60 points high.
class UIBuddyItemCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kHeight = 60;

    explicit UIBuddyItemCell(const QString& reuseIdentifier);

    const std::string& jid() const { return jid_; }
    void setJid(const std::string& jid) { jid_ = jid; }
    const std::string& userName() const { return userName_; }
    void setUserName(const std::string& name) { userName_ = name; }
    int32_t notReadCount() const { return notReadCount_; }
    int64_t nLevel() const { return nLevel_; }
    void setNLevel(int64_t level) { nLevel_ = level; }

    // Builds the row's views anew (the old ones go).
    void initSubControls();
    // Lays the row out for its level and fills it.
    void refrash();

    toolkit::ImageView* headerView() const { return header_; }
    QLabel* nameLabel() const { return nameLabel_; }
    UnreadBadge* notReadNumButton() const { return badge_; }
    QLabel* prefrenceImageView() const { return prefrence_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string jid_;
    std::string userName_;
    int32_t notReadCount_ = 0;
    int64_t nLevel_ = 0;
    toolkit::ImageView* header_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    UnreadBadge* badge_ = nullptr;
    QLabel* prefrence_ = nullptr;
};
