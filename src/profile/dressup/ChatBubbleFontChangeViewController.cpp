/*
 * Edits the four chat colours (received bubble, received text, own bubble, own text) against a
 * table of sample messages. `chatColorInfo_` holds the colours on screen, and `lastChatColorInfo_`
 * holds the last saved ones. Each picker change writes `chatColorInfo_` to the local store at once
 * and restyles the buttons. Cancel, or leaving with `isSaved_` cleared, writes
 * `lastChatColorInfo_` back. Save copies the current colours into `lastChatColorInfo_` and sets
 * `isValueChange_`, which makes `viewWillDisappear` send the saved colours to the server on a
 * background queue.
 */
#include "profile/dressup/ChatBubbleFontChangeViewController.h"

#include "profile/common/ColorPickerView.h"
#include "profile/common/ProfileStyle.h"
#include "profile/common/TextInputAlert.h"
#include "profile/dressup/AppearanceSampleChatCell.h"

#include "general/appearance/ChatColors.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/controls/ProgressHUD.h"
#include "im/manager/KX_IMManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

namespace {

using Entry = ChatColors::Entry;

// The entry a button (tag - 1000) edits.
Entry entryOf(int type)
{
    // `type` is the button tag minus 1000. Values 0–2 map directly, and 3 or any other value falls
    // through to the own text colour.
    switch (type) {
    case 0:
        return Entry::OtherBubble;
    case 1:
        return Entry::OtherFont;
    case 2:
        return Entry::MyBubble;
    default:
        return Entry::MyFont;
    }
}

// Ends with "; " because `buttonStyle` appends the border text directly before the closing brace.
const char* const kOutlined = "border: 0.5px solid #D1D1D1; border-radius: 4px; ";

QString buttonStyle(const QColor& background, const QColor& title, const char* border = kOutlined)
{
    // `HexArgb` keeps the alpha, so a half-transparent red becomes "#80ff0000".
    return QStringLiteral("QPushButton { background: %1; color: %2; %3}")
        .arg(background.name(QColor::HexArgb), title.name(QColor::HexArgb), QString::fromLatin1(border));
}

}  // namespace

ChatBubbleFontChangeViewController::ChatBubbleFontChangeViewController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("ChatBubbleFontChangeViewController"));
}

std::optional<int64_t> ChatBubbleFontChangeViewController::parseHexColour(const std::string& text)
{
    std::string digits = text;
    // Only a lowercase "0x" prefix is removed. A bare "0x" becomes empty and is rejected below.
    if (digits.rfind("0x", 0) == 0 && digits.size() > 2) digits = digits.substr(2);
    else if (digits == "0x") digits.clear();
    static const QRegularExpression six(QStringLiteral("^[\\da-fA-F]{6}$"));
    // Exactly six hex digits must remain; five or seven digits, or any other character, give
    // nullopt.
    if (digits.empty() || !six.match(QString::fromStdString(digits)).hasMatch()) return std::nullopt;
    // The regex has already limited the value to at most 0xFFFFFF. For example, "0xFF8800" gives
    // 16746496.
    return std::stoll(digits, nullptr, 16);
}

base::Value ChatBubbleFontChangeViewController::colourEntry(const QColor& color, double alpha)
{
    // Truncates component × 255. The small epsilon keeps a value such as 1.0, which may compute
    // just under 255, from dropping to 254. A component of 0.5 gives 127.
    auto step = [](float component) { return static_cast<int64_t>(component * 255 + 1e-4f); };
    // Packs the bytes as red × 65536 + green × 256 + blue, so pure red gives 16711680.
    const int64_t hex = step(color.redF()) * 65536 + step(color.greenF()) * 256 + step(color.blueF());
    // The opacity is kept at the picker's single precision.
    return ChatColors::toValue(ChatColors::Colour{hex, static_cast<float>(alpha)});
}

void ChatBubbleFontChangeViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    isSaved_ = true;
    isValueChange_ = false;
    const base::Value stored = ZarvoUserCacheManager::shareInstance().appObjectForKey(ChatColors::kChatColorInfo);
    // Malformed entries of a stored value show as their defaults.
    chatColorInfo_ = stored.is_object() && !stored.empty() ? ChatColors::normalized(stored) : ChatColors::defaults();
    // This copy is the saved state that cancel and an unsaved exit go back to.
    lastChatColorInfo_ = chatColorInfo_;
    placeholderMsgs_ = AppearanceSamples::colourSamples();
    setTitle(ProfileStyle::text("custom_color_title"));
    toolkit::setBackgroundColor(view(), Qt::white);

    table_ = new toolkit::TableView(view());
    table_->setObjectName(QStringLiteral("colourSampleTable"));
    table_->setSeparatorsVisible(false);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolkit::setBackgroundColor(table_, UIColorUtility::zarvoTableDefaultColor());
    table_->setDataSource(this);
    table_->setDelegate(this);

    settingView_ = ProfileStyle::makeFilledView(view(), Qt::white);
    settingView_->setObjectName(QStringLiteral("colourPanel"));
    settingView_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    const char* names[] = {"otherBubbleColorBtn", "otherFontColorBtn", "myBubbleColorBtn", "myFontColorBtn",
                           "restoreColorsBtn"};
    const char* keys[] = {"custom_target_bubble_color", "custom_target_font_color", "custom_myself_bubble_color",
                          "custom_myself_font_color", "custom_back_to_normal"};
    // Buttons 0–3 receive tags 1000–1003 and open the picker. Button 4 (tag 1004) resets the
    // colours, and its style is set once, since `refresh` styles only the first four.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(settingView_);
        button->setObjectName(QString::fromUtf8(names[i]));
        button->setText(ProfileStyle::text(keys[i]));
        button->setFont(toolkit::Fonts::systemFont(15));
        button->setProperty("tag", kOtherBubbleTag + i);
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i == 4) onReset();
            else onColourButton(kOtherBubbleTag + i);
        });
        buttons_.push_back(button);
    }
    buttons_[4]->setStyleSheet(buttonStyle(UIColorUtility::velkoRedColor(), Qt::white, "border-radius: 4px; "));
    refresh();
    layoutSubviews();
}

void ChatBubbleFontChangeViewController::layoutSubviews()
{
    if (!table_) return;
    const double w = width();
    const double h = height();
    // The sample table fills everything above a fixed 220pt panel.
    toolkit::setFrame(table_, 0, 0, w, h - 220);
    toolkit::setFrame(settingView_, 0, h - 220, w, 220);
    // Two columns with 15pt outer margins and a 15pt gap between them. For w = 375, half = 165 and
    // the right column starts at x = 195.
    const float half = static_cast<float>((w - 45) / 2);
    toolkit::setFrame(buttons_[0], 15, 20, half, 50);
    toolkit::setFrame(buttons_[1], 15, 80, half, 50);
    toolkit::setFrame(buttons_[2], 30 + half, 20, half, 50);
    toolkit::setFrame(buttons_[3], 30 + half, 80, half, 50);
    toolkit::setFrame(buttons_[4], 15, 140, w - 30, 50);
    if (picker_) {
        // The picker covers the button panel exactly. Save and cancel share its bottom 50pt, with
        // a 1pt gap between them.
        toolkit::setFrame(picker_, toolkit::frame(settingView_));
        const double pw = w;
        toolkit::setFrame(hexButton_, pw - 60, 10, 30, 30);
        toolkit::setFrame(saveButton_, 0, 220 - 50, pw / 2 - 0.5, 50);
        toolkit::setFrame(cancelButton_, pw / 2 + 0.5, 220 - 50, pw / 2 - 0.5, 50);
    }
}

QPushButton* ChatBubbleFontChangeViewController::colourButton(int tag) const
{
    const int index = tag - kOtherBubbleTag;
    // Tags outside 1000–1004 give nullptr.
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(index)] : nullptr;
}

void ChatBubbleFontChangeViewController::refresh()
{
    const QColor otherBubble = ChatColors::qcolor(ChatColors::read(chatColorInfo_, Entry::OtherBubble));
    const QColor otherFont = ChatColors::qcolor(ChatColors::read(chatColorInfo_, Entry::OtherFont));
    const QColor myBubble = ChatColors::qcolor(ChatColors::read(chatColorInfo_, Entry::MyBubble));
    const QColor myFont = ChatColors::qcolor(ChatColors::read(chatColorInfo_, Entry::MyFont));
    // Buttons 0 and 1 show the received bubble and text colours, and buttons 2 and 3 the own ones.
    // Each button previews its bubble colour as background and its text colour as title.
    for (int i = 0; i < 4; ++i) {
        const bool other = i < 2;
        QPushButton* button = buttons_[static_cast<size_t>(i)];
        const QColor background = other ? otherBubble : myBubble;
        const QColor title = other ? otherFont : myFont;
        button->setStyleSheet(buttonStyle(background, title));
        // The colours are kept as properties so that `onColourButton` can read the picker's
        // starting colour back from the button.
        button->setProperty("backgroundColor", background);
        button->setProperty("titleColor", title);
    }
    table_->reloadData();
}

void ChatBubbleFontChangeViewController::store(const base::Value& info)
{
    ZarvoUserCacheManager::shareInstance().setAppObject(info, ChatColors::kChatColorInfo);
}

void ChatBubbleFontChangeViewController::buildPicker()
{
    picker_ = new ColorPickerView(view());
    picker_->setProperty("tag", kPickerTag);
    connect(picker_, &ColorPickerView::valueChanged, this, &ChatBubbleFontChangeViewController::pickerChanged);
    hexButton_ = new QPushButton(picker_);
    hexButton_->setObjectName(QStringLiteral("rgbInputButton"));
    hexButton_->setIcon(QIcon(QPixmap::fromImage(UIImageBrom::imageWithName("rgb_input.png"))));
    hexButton_->setIconSize(QSize(30, 30));
    hexButton_->setFlat(true);
    hexButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(hexButton_, &QPushButton::clicked, this, &ChatBubbleFontChangeViewController::onHexEntry);
    auto makeButton = [this](const char* name, const char* text) {
        auto* button = new QPushButton(picker_);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(QString::fromUtf8(text));
        button->setFont(toolkit::Fonts::systemFont(16));
        button->setStyleSheet(buttonStyle(UIColorUtility::zarvoIconSelectColor(), Qt::white, "border: none; "));
        return button;
    };
    saveButton_ = makeButton("pickerSaveButton", "保  存");
    cancelButton_ = makeButton("pickerCancelButton", "取  消");
    connect(saveButton_, &QPushButton::clicked, this, &ChatBubbleFontChangeViewController::onSave);
    connect(cancelButton_, &QPushButton::clicked, this, &ChatBubbleFontChangeViewController::onCancel);
}

void ChatBubbleFontChangeViewController::onColourButton(int tag)
{
    // `changeBtnType_` (0–3) tells `pickerChanged` which entry to overwrite.
    changeBtnType_ = tag - kOtherBubbleTag;
    // The picker is built on first use and then only shown or hidden.
    if (!picker_) buildPicker();
    layoutSubviews();
    picker_->show();
    picker_->raise();
    QPushButton* button = colourButton(tag);
    // Even tags (1000, 1002) edit bubbles and start from the background colour; odd tags edit text
    // and start from the title colour.
    const bool bubble = tag % 2 == 0;
    const QColor start = button->property(bubble ? "backgroundColor" : "titleColor").value<QColor>();
    picker_->setOldColor(start);
    picker_->setSelectedColor(start);
}

void ChatBubbleFontChangeViewController::pickerChanged()
{
    // Each change is written to the store right away so the samples update, while
    // `lastChatColorInfo_` stays untouched so cancel can still revert.
    isSaved_ = false;
    chatColorInfo_[ChatColors::key(entryOf(changeBtnType_))] = colourEntry(picker_->selectedColor(), picker_->alphaValue());
    store(chatColorInfo_);
    refresh();
}

void ChatBubbleFontChangeViewController::showHud(const QString& message)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMinSize(QSizeF(120, 120));
    hud->setMinShowTime(1);
    hud->setLabelText(QString());
    hud->setDetailsLabelText(message);
    ProgressHUD* shown = hud;
    QPointer<ProgressHUD> guard(shown);
    // The HUD hides itself after half a second. The `QPointer` skips the call if the HUD is
    // already gone.
    toolkit::DelayedCalls::after(this, 0.5, [guard] {
        if (guard) guard->hide(true);
    });
}

void ChatBubbleFontChangeViewController::onSave()
{
    // With nothing changed since the last save, only the flags and the HUD are updated.
    if (!isSaved_) {
        lastChatColorInfo_ = chatColorInfo_;
        store(chatColorInfo_);
        isSaved_ = true;
    }
    // Set even without changes, so leaving after any save still sends the saved colours to the
    // server.
    isValueChange_ = true;
    showHud(QString::fromUtf8("正在保存..."));
    if (picker_) picker_->hide();
}

void ChatBubbleFontChangeViewController::onCancel()
{
    isSaved_ = true;
    if (picker_) picker_->hide();
    // The picker's edits are dropped, and the store is rewritten with the saved colours.
    chatColorInfo_ = lastChatColorInfo_;
    store(lastChatColorInfo_);
    refresh();
}

void ChatBubbleFontChangeViewController::onReset()
{
    // The defaults become both the shown and the saved colours. `isValueChange_` is not set here,
    // so a reset alone sends nothing to the server when leaving.
    chatColorInfo_ = ChatColors::defaults();
    lastChatColorInfo_ = chatColorInfo_;
    store(chatColorInfo_);
    isSaved_ = true;
    refresh();
    showHud(QString::fromUtf8("正在恢复..."));
}

void ChatBubbleFontChangeViewController::onHexEntry()
{
    rgbPopView_ = new TextInputAlert(QString::fromUtf8("请输入RGB颜色值"), QString::fromUtf8("RGB颜色值为6位16进制正整数"),
                                     QString::fromUtf8("请输入RGB颜色值,如0xFFFFFF"), QString::fromUtf8("返回"),
                                     {QString::fromUtf8("确定")});
    rgbPopView_->setObjectName(QStringLiteral("rgbPopView"));
    QPointer<ChatBubbleFontChangeViewController> self(this);
    QPointer<TextInputAlert> alert = rgbPopView_;
    // Index 1 is the "确定" button. The alert is checked through its own `QPointer` before its text
    // is read.
    rgbPopView_->setOnClicked([self, alert](int index) {
        if (!self || !alert || index != 1) return;
        self->applyHexText(alert->text().toStdString());
    });
    rgbPopView_->show();
    rgbPopView_->textField()->becomeFirstResponder();
}

void ChatBubbleFontChangeViewController::applyHexText(const std::string& text)
{
    const std::optional<int64_t> hex = parseHexColour(text);
    // Invalid text only shows an error alert; the picker keeps its colour.
    if (!hex) {
        (new toolkit::AlertView(QString::fromUtf8("颜色设置出错"),
                                QString::fromUtf8("您输入的RGB颜色值格式或者数值不正确，请确保输入正确！"), nullptr,
                                QString::fromUtf8("我知道了！")))
            ->show();
        return;
    }
    // A valid value with no picker yet changes nothing.
    if (!picker_) return;
    // Typed colours are always fully opaque.
    const QColor color = ChatColors::qcolor(ChatColors::Colour{*hex, 1});
    picker_->setOldColor(color);
    picker_->setSelectedColor(color);
}

void ChatBubbleFontChangeViewController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void ChatBubbleFontChangeViewController::viewWillDisappear(bool animated)
{
    ZarvoViewController::viewWillDisappear(animated);
    // Unsaved picker edits are reverted in the store before the screen goes.
    if (!isSaved_) {
        store(lastChatColorInfo_);
        chatColorInfo_ = lastChatColorInfo_;
        isSaved_ = true;
    }
    if (isValueChange_) {
        // Sends the saved colours as one key/value pair, with the value serialised by `dump()`.
        // The list is captured by value, so the background task does not depend on this
        // controller.
        const base::Value keyValues = base::Value::array(
            {base::Value{{"key", ChatColors::kChatColorInfo}, {"value", lastChatColorInfo_.dump()}}});
        base::GlobalQueue::shared()->async([keyValues] { KX_IMManager::sharedInstance()->setConfigForKeyValues(keyValues); });
        isValueChange_ = false;
    }
}

int ChatBubbleFontChangeViewController::numberOfRowsInSection(toolkit::TableView&, int)
{
    // One row per sample message.
    return static_cast<int>(placeholderMsgs_.size());
}

double ChatBubbleFontChangeViewController::heightForRowAtIndexPath(toolkit::TableView& tableView,
                                                                 const toolkit::IndexPath& indexPath)
{
    return AppearanceSampleChatCell::heightFor(tableView, placeholderMsgs_[static_cast<size_t>(indexPath.row)]);
}

toolkit::TableViewCell* ChatBubbleFontChangeViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                                  const toolkit::IndexPath& indexPath)
{
    return AppearanceSampleChatCell::cellFor(tableView, placeholderMsgs_[static_cast<size_t>(indexPath.row)]);
}
