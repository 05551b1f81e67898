/*
 * Runs the chat background chooser: a list of three choices over a full-screen preview of the
 * current picture, plus a scope button at the bottom. Picking a built-in picture, a library photo
 * or a camera photo only replaces the preview. The picture is saved when the chooser disappears,
 * and only if `canSave_` is still set. Each open* method clears `canSave_` before showing its
 * child screen, and `viewWillAppear` sets it again on return, so pushing a picker never saves
 * early. `saveChatBGImage` writes the JPEG and the name index, and then notifies the delegate.
 */
#include "profile/dressup/ChatBGImageSelectController.h"

#include "profile/common/PicturePicking.h"
#include "profile/common/ProfileStyle.h"
#include "profile/dressup/DefaultChatBGImageSelectController.h"
#include "profile/dressup/ImagePickerController.h"

#include "general/appearance/ChatBackground.h"
#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "im/KX_DataController.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>

ChatBGImageSelectController::ChatBGImageSelectController(const QImage& currentBGImage, QWidget* parent)
    : ZarvoViewController(parent), currentBGImage_(currentBGImage)
{
    setObjectName(QStringLiteral("ChatBGImageSelectController"));
}

// `guarded_` remembers whether a guard was given at all. A guard's `QPointer` turns null once that
// object is destroyed, so `saveChatBGImage` then skips the delegate. Without a guard, the delegate
// is always called.
void ChatBGImageSelectController::setDelegate(ChatBGImageSelectControllerDelegate* delegate, QObject* guard)
{
    delegate_ = delegate;
    guard_ = guard;
    guarded_ = guard != nullptr;
}

// `selected` is the current scope state, and the message describes the state that confirming would
// switch to. Not selected means every chat. Selected and from a chat means only this chat.
// Selected from elsewhere means the common picture.
QString ChatBGImageSelectController::scopeMessage(bool selected, bool fromChat)
{
    if (!selected)
        return QString::fromUtf8("您将选择的图片会作为所有的聊天界面背景，包括已经拥有聊天背景的界面。是否确定？");
    if (fromChat)
        return QString::fromUtf8("您将选择的图片会作为当前的聊天界面背景，其他聊天界面的背景将不受影响。是否确定？");
    return QString::fromUtf8("您将选择的图片会作为通用的聊天界面背景，已经拥有聊天背景的界面将不受影响。是否确定？");
}

void ChatBGImageSelectController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(ProfileStyle::text("personality_change_bgimage"));
    toolkit::setBackgroundColor(view(), toolkit::rgba(0xEBECEF));
    // The scope resets to "this chat only" each time the view loads; it is not read back from
    // storage.
    useForAllUser_ = false;
    chatBGImageView_ = new toolkit::ImageView(currentBGImage_, view());
    chatBGImageView_->setObjectName(QStringLiteral("chatBGImageView"));
    chatBGImageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    toolkit::setBackgroundColor(chatBGImageView_, toolkit::rgba(0xEBECEF));
    mainTableView_ = new toolkit::TableView(view());
    mainTableView_->setObjectName(QStringLiteral("bgChoiceTable"));
    mainTableView_->setSeparatorsVisible(false);
    mainTableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolkit::setBackgroundColor(mainTableView_, Qt::transparent);
    mainTableView_->viewport()->setAutoFillBackground(false);
    mainTableView_->setDataSource(this);
    mainTableView_->setDelegate(this);

    userSelectBtn_ = new QPushButton(view());
    userSelectBtn_->setObjectName(QStringLiteral("userSelectBtn"));
    userSelectBtn_->setCheckable(true);
    userSelectBtn_->setFont(
        toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, ZRCommon::sharedInstance().currentFontSize() - 2));
    userSelectBtn_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; }")
                                      .arg(UIColorUtility::spectralColorBlueColor().name()));
    // The button changes its state only after the user confirms.
    connect(userSelectBtn_, &QPushButton::clicked, this, [this] {
        // A checkable button flips its own checked state on click. Putting back `useForAllUser_`
        // undoes that flip, so the state changes only through the confirmation alert in
        // `onScopeClick`.
        userSelectBtn_->setChecked(useForAllUser_);
        onScopeClick();
    });
    updateScopeTitle();
    layoutSubviews();
}

void ChatBGImageSelectController::layoutSubviews()
{
    // Layout can run before `viewDidLoad` has built the subviews; nothing is placed until the
    // table exists.
    if (!mainTableView_) return;
    const double w = width();
    const double h = height();
    // The image view and the transparent table both fill the view, so the preview shows behind the
    // choice rows.
    toolkit::setFrame(chatBGImageView_, 0, 0, w, h);
    toolkit::setFrame(mainTableView_, 0, 0, w, h);
    // The button has 10pt side margins, is 50pt tall and sits 20pt above the bottom. For h = 600
    // that gives y = 530.
    toolkit::setFrame(userSelectBtn_, 10, h - 70, w - 20, 50);
    userSelectBtn_->raise();
}

void ChatBGImageSelectController::updateScopeTitle()
{
    // Uses the same three-way mapping as `scopeMessage`, with the title naming the scope now in
    // effect.
    const char* key = !useForAllUser_ ? "personality_selected_all"
                      : isFromChat_   ? "personality_selected_current"
                                      : "personality_selected_normal";
    userSelectBtn_->setChecked(useForAllUser_);
    userSelectBtn_->setText(ProfileStyle::text(key));
}

void ChatBGImageSelectController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    // Returning from the default grid or a picker lands here, which allows saving again when the
    // chooser finally closes.
    canSave_ = true;
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void ChatBGImageSelectController::viewWillDisappear(bool animated)
{
    ZarvoViewController::viewWillDisappear(animated);
    // The flag is cleared before saving, so a second disappear saves nothing.
    if (canSave_) {
        canSave_ = false;
        saveChatBGImage(previewImage());
    }
}

QImage ChatBGImageSelectController::previewImage() const
{
    // Before `viewDidLoad` there is no image view, so the picture passed in is returned unchanged.
    return chatBGImageView_ ? chatBGImageView_->image() : currentBGImage_;
}

// Six rows in one section: the even rows 0, 2 and 4 are gaps, and the odd rows 1, 3 and 5 are the
// choices.
int ChatBGImageSelectController::numberOfRowsInSection(toolkit::TableView&, int) { return 6; }

double ChatBGImageSelectController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath)
{
    // Gaps are 15pt tall. Choice rows follow the app font size; with a size of 16 a row is 44pt.
    return indexPath.row % 2 == 0 ? 15 : ZRCommon::sharedInstance().currentFontSize() + 28;
}

toolkit::TableViewCell* ChatBGImageSelectController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                           const toolkit::IndexPath& indexPath)
{
    if (indexPath.row % 2 == 0) {
        // Gaps and choices use separate reuse identifiers, so a transparent gap cell is never
        // handed out as a choice cell.
        toolkit::TableViewCell* gap = tableView.dequeueReusableCellWithIdentifier("Cap");
        if (!gap) {
            gap = new toolkit::TableViewCell("Cap");
            gap->setSeparatorVisible(false);
            gap->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
            toolkit::setBackgroundColor(gap, Qt::transparent);
        }
        return gap;
    }
    toolkit::TableViewCell* cell = tableView.dequeueReusableCellWithIdentifier("Choice");
    if (!cell) {
        cell = new toolkit::TableViewCell("Choice");
        cell->setSeparatorVisible(false);
        cell->setAccessoryType(toolkit::TableViewCell::Accessory::DisclosureIndicator);
    }
    // Row 1 is the built-in pictures and row 3 the album. Every other odd row, which can only be
    // 5, is the camera.
    const char* key = indexPath.row == 1 ? "personality_select_bgimage"
                      : indexPath.row == 3 ? "personality_album"
                                           : "personality_camera";
    // The font is set on every pass, because a reused cell may carry a size from before the font
    // size changed.
    cell->textLabel()->setFont(
        toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, ZRCommon::sharedInstance().currentFontSize() - 2));
    cell->textLabel()->setText(ProfileStyle::text(key));
    cell->setObjectName(QStringLiteral("bgChoiceRow%1").arg(indexPath.row));
    return cell;
}

void ChatBGImageSelectController::didSelectRowAtIndexPath(toolkit::TableView& tableView,
                                                          const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
    // Taps on gap rows fall through and do nothing.
    if (indexPath.row == 1) openDefaults();
    else if (indexPath.row == 3) openAlbum();
    else if (indexPath.row == 5) openCamera();
}

void ChatBGImageSelectController::openDefaults()
{
    toolkit::NavigationController* nav = navigationController();
    // Without a navigation stack the grid cannot be pushed, and `canSave_` is left as it was.
    if (!nav) return;
    canSave_ = false;
    auto* grid = new DefaultChatBGImageSelectController;
    // The grid and picker callbacks can outlive this controller; `QPointer` turns them into no-ops
    // once it is destroyed.
    QPointer<ChatBGImageSelectController> self(this);
    grid->setOnPick([self](const QImage& picture) {
        if (self) self->previewPicked(picture);
    });
    nav->pushViewController(grid, true);
}

void ChatBGImageSelectController::openAlbum()
{
    canSave_ = false;
    QPointer<ChatBGImageSelectController> self(this);
    PicturePicking::presentLibrary(
        this, PicturePicking::Media::StillImages,
        [self](const QImage& picture, toolkit::ViewController&, toolkit::NavigationController* navigation) {
            if (self) self->onPickedPicture(picture, navigation);
        },
        [self] {
            // A cancelled picker saves nothing now but allows the save on close again.
            if (self) self->canSave_ = true;
        });
}

void ChatBGImageSelectController::openCamera()
{
    // A machine without a camera offers no photo to take.
    if (!PicturePicking::hasCamera()) return;
    canSave_ = false;
    QPointer<ChatBGImageSelectController> self(this);
    PicturePicking::presentCamera(
        this, PicturePicking::TakenPhoto::Delivered,
        [self](const QImage& picture, toolkit::ViewController&, toolkit::NavigationController* navigation) {
            if (self) self->onPickedPicture(picture, navigation);
        },
        [self] {
            if (self) self->canSave_ = true;
        });
}

void ChatBGImageSelectController::onPickedPicture(const QImage& picture, toolkit::NavigationController* navigation)
{
    // An empty picture or a missing picker stack shows no preview and restores the right to save.
    if (picture.isNull() || !navigation) {
        canSave_ = true;
        return;
    }
    // The photo, upright, on the picker's own stack; "使用" closes the picker.
    auto* preview = new ImagePickerController(picture);
    QPointer<ChatBGImageSelectController> self(this);
    preview->setOnUse([self](const QImage& used) {
        if (self) self->previewPicked(used);
    });
    // `canSave_` stays cleared here; it is set again only when this controller reappears.
    navigation->pushViewController(preview, true);
}

void ChatBGImageSelectController::previewPicked(const QImage& picture)
{
    // Only the preview changes. This image is what `previewImage` returns, and it is what gets
    // saved on close.
    chatBGImageView_->setImage(picture);
    auto* done = new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("设置成功，快去查看吧~"), nullptr,
                                        QString::fromUtf8("确定"));
    done->setObjectName(QStringLiteral("bgChosenAlert"));
    done->show();
}

void ChatBGImageSelectController::onScopeClick()
{
    auto* ask = new toolkit::AlertView(ProfileStyle::text("common_prompt"), scopeMessage(useForAllUser_, isFromChat_),
                                       nullptr, ProfileStyle::text("common_cancel"), {ProfileStyle::text("common_done")});
    ask->setObjectName(QStringLiteral("bgScopeAlert"));
    QPointer<ChatBGImageSelectController> self(this);
    ask->setOnClicked([self](int index) {
        // Index 1 is the single extra "done" button; cancel or any other index leaves the scope
        // unchanged.
        if (!self || index != 1) return;
        self->useForAllUser_ = !self->useForAllUser_;
        self->updateScopeTitle();
    });
    ask->show();
}

void ChatBGImageSelectController::saveChatBGImage(const QImage& picture)
{
    ZarvoUserCacheManager& settings = ZarvoUserCacheManager::shareInstance();
    KX_DataController& resources = KX_DataController::getInstance();
    base::Value names = settings.appObjectForKey(ChatBackground::kChatBGImageDic);
    // A missing or malformed index of file names is treated as empty.
    if (!names.is_object()) names = base::Value::object();
    if (useForAllUser_) {
        // Applying to every chat deletes each stored background file and empties the index, so the
        // common entry written next is the only one left.
        for (const auto& [name, unused] : names.items()) resources.deleteResourceWithFileName(name);
        names = base::Value::object();
    }
    // The file is named after the common id when applying to all chats, and after `userID_`
    // otherwise.
    const std::string name = ChatBackground::fileName(useForAllUser_ ? ChatBackground::kCommonUserId : userID_);
    // The index maps each file name to itself and is stored before the image data is written.
    names[name] = name;
    settings.setAppObject(names, ChatBackground::kChatBGImageDic);
    QByteArray jpeg;
    if (!picture.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoded as a JPEG at quality 100.
        picture.save(&buffer, "JPG", 100);
    }
    // A null picture, or one that fails to encode, leaves `jpeg` empty, so the stored file is
    // deleted instead of written.
    if (!jpeg.isEmpty()) resources.saveResourceWithFileName(name, jpeg.toStdString());
    else resources.deleteResourceWithFileName(name);
    if (delegate_ && (!guarded_ || guard_)) delegate_->ChatBGImageDidSelected(*this);
}
