#include "contacts/session/SessionCellV2.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/UnreadBadge.h"
#include "contacts/session/SessionCellV2Delegate.h"
#include "contacts/session/SessionListBuilder.h"
#include "contacts/session/SessionRowText.h"

#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"

#include "base/NotificationCenter.h"

#include <QFontMetricsF>
#include <QPointer>

#include <atomic>
#include <string_view>

namespace {

std::atomic<uint64_t> sessionRowLayouts{0};

const char* const kSessionRowFont = "FZLTHJW--GB1-0";

bool jidStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

SessionCellV2::SessionCellV2(int32_t chatType, const QString& reuseIdentifier)
    : SwipeTableCell(reuseIdentifier),
      chatType_(chatType) {
    setObjectName("SessionCellV2");
    height_ = getCellHeight();
    face_.avatar.aspectFill = true;
    face_.avatar.radius = 24;
    face_.avatar.image = ContactImages::named("default_header");
    face_.name.color = toolkit::rgba(0x333333);
    face_.draft.image = ContactImages::named("chat_list_draft@3x.png");
    face_.draft.shown = false;
    face_.preview.runs.setColor(toolkit::rgba(0x888888));
    face_.time.alignment = Qt::AlignRight | Qt::AlignVCenter;
    face_.time.color = toolkit::rgba(0xA1A1A1);
    face_.badge.font = toolkit::Fonts::boldSystemFont(12);
    face_.badge.radius = 9;

    if (chatType_ == 1 || chatType_ == 2) setLeftButtons({{QStringLiteral("置顶"), UIColorUtility::zarvoIconSelectColor()}});
    if (chatType_ != 4)
        setRightButtons({{QStringLiteral("更多"), toolkit::rgba(0xC7C7CC)}, {QStringLiteral("删除"), toolkit::rgba(0xFF3B30)}});
    observe();
    refreshFontFrame();
}

SessionCellV2::~SessionCellV2() {
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

double SessionCellV2::getCellHeight() {
    const double f = ChatFontSize::currentFontSize();
    return f + (f - 4) + 40;
}

SessionCellV2* SessionCellV2::cellForRow(toolkit::TableView& tableView, const base::Value& row,
                                        SessionCellV2Delegate* delegate) {
    const int32_t chatType = static_cast<int32_t>(PayloadJson::integer(row, "ChatType"));
    auto* cell = static_cast<SessionCellV2*>(tableView.dequeueReusableCellWithIdentifier(reuseIdentifier(chatType)));
    if (!cell) cell = make(chatType, delegate);
    cell->setJid(PayloadJson::text(row, "XmppId"));
    cell->setInfoDic(row);
    return cell;
}

QString SessionCellV2::reuseIdentifier(int32_t chatType) { return QStringLiteral("Cell ChatType(%1)").arg(chatType); }

SessionCellV2* SessionCellV2::make(int32_t chatType, SessionCellV2Delegate* delegate, QWidget* parent) {
    auto* cell = new SessionCellV2(chatType, reuseIdentifier(chatType));
    if (parent) {
        cell->setParent(parent);
        cell->hide();
    }
    cell->setDelegate(delegate);
    return cell;
}

uint64_t SessionCellV2::layoutCount() { return sessionRowLayouts.load(); }

void SessionCellV2::observe() {
    auto& center = base::NotificationCenter::defaultCenter();
    QPointer<SessionCellV2> self(this);
    for (const char* name : {ImNotifications::kMsgNotReadCountChange, ImNotifications::kUserStatusChange,
                             ImNotifications::kNotificationMessageUpdate, ImNotifications::kGroupHeaderImageUpdate}) {
        const std::string_view note(name);
        const bool picture = note == ImNotifications::kUserStatusChange || note == ImNotifications::kGroupHeaderImageUpdate;
        center.addObserver(name, [self, picture](const base::Notification& note) {
            if (self) self->updateCell(note.object, picture);
        }, this);
    }
    center.addObserver(ImNotifications::kGroupNickNameChanged, [self](const base::Notification& note) {
        if (self) self->updateGroupNickName(note.object);
    }, this);
    center.addObserver(ImNotifications::kNotifyUserOnlineStateUpdate, [self](const base::Notification&) {
        if (self && self->chatType_ != 2) self->refreshUI();
    }, this);
}

void SessionCellV2::updateCell(const base::Value& object, bool picture) {
    if (!object.is_string() || object.get<std::string>() != jid_ || jid_.empty()) return;
    if (picture) ++pictureChanges_;
    refreshUI();
}

void SessionCellV2::updateGroupNickName(const base::Value& object) {
    if (!object.is_string() || object.get<std::string>() != jid_ || jid_.empty()) return;
    auto manager = ContactsIm::manager();
    name_ = manager ? PayloadJson::text(manager->getGroupCardByGroupId(jid_), "Name") : std::string();
    if (infoDic_.is_object()) infoDic_["Name"] = name_;
    refreshUI();
}

void SessionCellV2::refreshFontFrame() {
    const double f = ChatFontSize::currentFontSize();
    if (f == fontSize_) return;
    fontSize_ = f;
    height_ = getCellHeight();
    face_.name.font = shown_.pinned ? toolkit::Fonts::boldSystemFont(f) : toolkit::Fonts::systemFont(f);
    face_.preview.runs.setFont(toolkit::Fonts::fontWithName(kSessionRowFont, f - 4));
    face_.time.font = toolkit::Fonts::fontWithName(kSessionRowFont, f - 6);
    layoutSubviews();
}

QString SessionCellV2::displayName() const {
    if (chatType_ == 3) {
        if (jidStartsWith(jid_, SessionListBuilder::kFriendNotifyJid)) return QStringLiteral("新朋友");
        if (jidStartsWith(jid_, "rbt-notice")) return QStringLiteral("公告通知");
        return QStringLiteral("系统消息");
    }
    if (chatType_ == 4) return QString::fromStdString(LocalizedStrings::text("contact_tab_public_number"));
    return QString::fromStdString(name_);
}

QImage SessionCellV2::avatarFor() const {
    switch (chatType_) {
    case 1:
        return headFile_ ? ContactImages::userHeadShowingPresence(jid_, *headFile_)
                         : ContactImages::userHeadShowingPresence(jid_);
    case 2: return ContactImages::groupHead(jid_);
    case 3:
        if (jidStartsWith(jid_, SessionListBuilder::kFriendNotifyJid))
            return ContactImages::named("conversation_address-book_avatar@2x.png");
        if (jidStartsWith(jid_, "rbt-notice")) return ContactImages::named("rbt_notice@2x.png");
        return ContactImages::named("icon_speaker_h39.png");
    case 4: return ContactImages::named("ReadVerified_icon@2x.png");
    default: return {};
    }
}

SessionCellV2::Look SessionCellV2::look() const {
    Look l;
    auto manager = ContactsIm::manager();
    const bool online = chatType_ == 1 && manager && !jid_.empty() && manager->isUserOnline(jid_);
    l.avatarKey = QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(chatType_)
                      .arg(QString::fromStdString(jid_))
                      .arg(online)
                      .arg(QString::fromStdString(PayloadJson::text(infoDic_, "HeaderSrc")))
                      .arg(pictureChanges_);
    l.name = displayName();
    l.pinned = manager && !jid_.empty() && manager->isStickWithJid(jid_);
    if (l.pinned) l.name = QStringLiteral("[置顶] %1").arg(l.name);
    l.rightButtons = chatType_ != 4 && !(chatType_ == 3 && jidStartsWith(jid_, SessionListBuilder::kFriendNotifyJid));

    if (infoDic_.is_object() && !infoDic_.empty()) {
        if (manager && !jid_.empty()) {
            if (manager->getAtAllInfoByJid(jid_).is_object()) {
                l.preview.push_back({QStringLiteral("@全体成员:"), QColor(0xFF, 0, 0)});
            } else {
                const base::Value atMe = manager->getHasAtMeByJid(jid_);
                if (atMe.is_array() && !atMe.empty())
                    l.preview.push_back({QStringLiteral("你被@了%1次").arg(atMe.size()), QColor(0xFF, 0, 0)});
            }
        }
        if (auto text = SessionRowText::previewText(chatType_, infoDic_); text && !text->empty()) {
            for (auto& run : SessionRowText::decodeMsg(*text)) l.preview.push_back(std::move(run));
        }
        l.time = SessionRowText::timeText(PayloadJson::integer(infoDic_, "MsgDateTime"));
    }
    const std::string draft = manager && !jid_.empty() ? PayloadJson::text(manager->getNotSendTextByJid(jid_), "text")
                                                       : std::string();
    l.draft = !draft.empty();
    if (l.draft && l.preview.empty()) l.preview.push_back({QString::fromStdString(draft), QColor()});

    if (manager && chatType_ != 4) {
        if (chatType_ == 2) l.unread = manager->getNotReadMsgCountByGroupId(jid_);
        else if (chatType_ == 1 || chatType_ == 3) l.unread = manager->getNotReadMsgCountByJid(jid_);
    }
    return l;
}

void SessionCellV2::refreshUI() {
    // The list says whether this row's buttons stay open; a row it does not
    // name closes them.
    if (!hasNotRead_ && swipeState() != kClosed) hideUtilityButtonsAnimated(false);
    refreshFontFrame();
    const Look next = look();
    hasNotRead_ = next.unread >= 1;
    if (!applied_ || next != shown_) apply(next);
    headFile_.reset();
}

void SessionCellV2::apply(const Look& l) {
    ++sessionRowLayouts;
    ++layouts_;
    const bool pinnedChanged = !applied_ || l.pinned != shown_.pinned;
    if (!applied_ || l.avatarKey != shown_.avatarKey) face_.avatar.image = avatarFor();
    applied_ = true;
    shown_ = l;
    SessionRowFace::Text& name = face_.name;
    name.text = l.name;
    // The name is drawn, so the row carries it for assistive tools too.
    setAccessibleName(l.name);
    if (pinnedChanged) {
        name.font = l.pinned ? toolkit::Fonts::boldSystemFont(fontSize_) : toolkit::Fonts::systemFont(fontSize_);
        name.color = l.pinned ? toolkit::rgba(0xFF3B30) : toolkit::rgba(0x333333);
    }
    setLeftButtonTitle(0, l.pinned ? QStringLiteral("取消置顶") : QStringLiteral("置顶"));
    if (chatType_ == 3 && l.rightButtons != (rightButtonCount() > 0)) {
        if (l.rightButtons)
            setRightButtons({{QStringLiteral("更多"), toolkit::rgba(0xC7C7CC)}, {QStringLiteral("删除"), toolkit::rgba(0xFF3B30)}});
        else setRightButtons({});
    }
    setRightButtonTitle(0, l.unread >= 1 ? QStringLiteral("标为已读") : QStringLiteral("标为未读"));
    face_.preview.runs.setRuns(l.preview);
    face_.draft.shown = l.draft;
    face_.time.text = l.time;
    SessionRowFace::Badge& badge = face_.badge;
    badge.text = UnreadBadge::textFor(l.unread);
    badge.fill = chatType_ == 2 ? UIColorUtility::spectralColorLightBlueColor() : UIColorUtility::velkoRedColor();
    const bool hideDetail = hasAtCell_;
    badge.shown = l.unread >= 1 && !hideDetail;
    face_.time.shown = !hideDetail;
    face_.preview.shown = !hideDetail;
    layoutSubviews();
}

void SessionCellV2::layoutSubviews() {
    SwipeTableCell::layoutSubviews();
    const double f = fontSize_ > 0 ? fontSize_ : ChatFontSize::currentFontSize();
    const double w = width();
    const double h = 2 * f + 36;
    face_.avatar.frame = QRectF(12, h / 2 - 24, 48, 48);
    face_.name.frame = QRectF(70, 12, w - 145, f + 2);
    const double nameBottom = 12 + f + 2;
    // The draft mark stands on the preview's line, centred on it.
    face_.draft.frame = QRectF(70, nameBottom + 12 + (f - 2 - 20) / 2, 20, 20);
    face_.preview.frame = shown_.draft ? QRectF(90, nameBottom + 12, w - 165, f - 2)
                                       : QRectF(70, nameBottom + 12, w - 145, f - 2);
    face_.preview.runs.setWidth(toolkit::pixelRect(face_.preview.frame).width());
    face_.time.frame = QRectF(w - 85, nameBottom - 16, 75, f - 4);
    SessionRowFace::Badge& badge = face_.badge;
    const double textWidth = badge.text.isEmpty() ? 0 : QFontMetricsF(badge.font).horizontalAdvance(badge.text);
    const double badgeWidth = std::max(textWidth + 10, 18.0);
    badge.frame = QRectF(w - 10 - badgeWidth, nameBottom + 12, badgeWidth, 18);
    face_.line = Hairline::snap(QRectF(12, h - 1, w - 12, 0.5));
    face_.lineColor = UIColorUtility::zarvoTableDefaultColor();
    slidingView()->update();
}

void SessionCellV2::paintSlidingView(QPainter& painter) { face_.draw(painter); }

QString SessionCellV2::nameText() const { return face_.name.text; }
QString SessionCellV2::previewText() const { return face_.preview.shown ? face_.preview.runs.text() : QString(); }
QString SessionCellV2::timeText() const { return face_.time.text; }
QString SessionCellV2::badgeText() const { return face_.badge.shown ? face_.badge.text : QString(); }
QRectF SessionCellV2::nameFrame() const { return face_.name.frame; }
QFont SessionCellV2::nameFont() const { return face_.name.font; }
QRectF SessionCellV2::previewFrame() const { return face_.preview.frame; }
QRectF SessionCellV2::timeFrame() const { return face_.time.frame; }
QRectF SessionCellV2::badgeFrame() const { return face_.badge.frame; }
QRectF SessionCellV2::avatarFrame() const { return face_.avatar.frame; }
QImage SessionCellV2::avatarImage() const { return face_.avatar.image; }
bool SessionCellV2::showsDraft() const { return face_.draft.shown; }

void SessionCellV2::swipeStateChanged(State state) {
    if (delegate_) delegate_->sessionCellSwipeStateChanged(*this, state);
}

void SessionCellV2::leftButtonPressed(int index) {
    if (delegate_) delegate_->sessionCellLeftButtonPressed(*this, index);
}

void SessionCellV2::rightButtonPressed(int index) {
    if (delegate_) delegate_->sessionCellRightButtonPressed(*this, index);
}
