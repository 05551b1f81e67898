#pragma once
#include "contacts/session/SessionRowFace.h"
#include "contacts/session/SwipeTableCell.h"
#include "contacts/session/TextRuns.h"

#include "base/Value.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QFont>

#include <cstdint>
#include <optional>
#include <string>

class SessionCellV2Delegate;
namespace toolkit {
class TableView;
}

// One row of the conversation list and of the unread list: the avatar, the
// name (marked when pinned), a one-line preview of the last message with the
// mention and draft marks, the time and the unread badge. It slides open to
// pin or unpin, mark read and delete. It renders the row dictionary the list
// gives it and asks the IM manager for counts, pictures, marks and drafts;
// it follows the manager's notifications for its conversation. A refresh
// that changes nothing shown lays nothing out again.
class SessionCellV2 : public SwipeTableCell {
    Q_OBJECT
public:
    SessionCellV2(int32_t chatType, const QString& reuseIdentifier);
    ~SessionCellV2() override;

    // f + (f - 4) + 40 for the chat font size f (72 at the default 18).
    static double getCellHeight();
    // Rows laid out since the process started (the speed benchmark's count),
    // and how often this row was.
    static uint64_t layoutCount();
    uint64_t layouts() const { return layouts_; }

    SessionCellV2Delegate* delegate() const { return delegate_; }
    void setDelegate(SessionCellV2Delegate* delegate) { delegate_ = delegate; }
    int32_t chatType() const { return chatType_; }
    const std::string& jid() const { return jid_; }
    void setJid(const std::string& jid) { jid_ = jid; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const base::Value& infoDic() const { return infoDic_; }
    void setInfoDic(const base::Value& row) { infoDic_ = row; }
    bool hasNotRead() const { return hasNotRead_; }
    void setHasNotRead(bool hasNotRead) { hasNotRead_ = hasNotRead; }
    bool hasAtCell() const { return hasAtCell_; }
    void setHasAtCell(bool hasAtCell) { hasAtCell_ = hasAtCell; }
    // The user's stored head file name, read by the list for the rows it
    // shows at once; the next refresh uses it instead of a read of its own
    // (and forgets it).
    void setHeadFile(std::optional<std::string> file) { headFile_ = std::move(file); }
    double height() const { return height_; }

    // A row of a conversation list: a spare cell of the row's chat type
    // ("Cell ChatType(n)") or a new one answering `delegate`, given the row's
    // jid and dictionary. The list sets the rest and refreshes it.
    static SessionCellV2* cellForRow(toolkit::TableView& tableView, const base::Value& row,
                                     SessionCellV2Delegate* delegate);
    static QString reuseIdentifier(int32_t chatType);
    static SessionCellV2* make(int32_t chatType, SessionCellV2Delegate* delegate, QWidget* parent = nullptr);

    void refreshUI();
    void refreshFontFrame();

    // What the row shows, for the driver and tests: the texts, the badge's
    // text (empty when it does not show) and the parts' frames in the row.
    QString nameText() const;
    QString previewText() const;
    QString timeText() const;
    QString badgeText() const;
    QRectF nameFrame() const;
    QFont nameFont() const;
    QRectF previewFrame() const;
    QRectF timeFrame() const;
    QRectF badgeFrame() const;
    QRectF avatarFrame() const;
    QImage avatarImage() const;
    bool showsDraft() const;

protected:
    void paintSlidingView(QPainter& painter) override;
    void swipeStateChanged(State state) override;
    void leftButtonPressed(int index) override;
    void rightButtonPressed(int index) override;
    void layoutSubviews() override;

private:
    struct Look {
        QString name;
        bool pinned = false;
        // What the avatar shows (its picture is drawn only when this changes).
        QString avatarKey;
        TextRuns preview;
        bool draft = false;
        QString time;
        int64_t unread = 0;
        bool rightButtons = true;
        bool operator==(const Look& o) const {
            return name == o.name && pinned == o.pinned && avatarKey == o.avatarKey &&
                   preview == o.preview && draft == o.draft && time == o.time && unread == o.unread &&
                   rightButtons == o.rightButtons;
        }
    };
    Look look() const;
    void apply(const Look& look);
    void observe();
    void updateCell(const base::Value& object, bool picture);
    void updateGroupNickName(const base::Value& object);
    QImage avatarFor() const;
    QString displayName() const;

    int32_t chatType_;
    SessionCellV2Delegate* delegate_ = nullptr;
    std::string jid_;
    std::string name_;
    base::Value infoDic_;
    bool hasNotRead_ = false;
    bool hasAtCell_ = false;
    std::optional<std::string> headFile_;
    double height_ = 0;
    double fontSize_ = 0;
    bool applied_ = false;
    uint64_t pictureChanges_ = 0;
    uint64_t layouts_ = 0;
    Look shown_;

    // What the row shows, drawn on its sliding view.
    SessionRowFace face_;
};
