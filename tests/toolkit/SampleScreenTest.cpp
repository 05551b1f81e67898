// A sample screen built only from the toolkit, as later screens will be: a
// conversation list under a navigation bar, a chat screen with a text field,
// an alert. Writes PNGs a person can open under <build>/screens/.
#include "qtsupport/ScreenTest.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/drawing/TextSize.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

using namespace toolkit;

namespace {

// One row of the list: contact name, last message and the time text shown on the right.
struct Conversation {
    QString name;
    QString last;
    QString time;
};

// Six rows mixing Chinese, emoji and English; the test taps the third row, index 2.
const std::vector<Conversation> kConversations = {
    {"张伟", "明天上午十点开会，别忘了带资料 📎", "09:41"},
    {"产品讨论组", "李娜：新版本的设计稿已经上传 👍", "09:12"},
    {"王芳", "好的，收到！", "昨天"},
    {"Customer Service", "您好，请问有什么可以帮您？", "昨天"},
    {"刘洋", "[图片]", "星期一"},
    {"系统通知", "您的账号在另一台设备登录", "2023/11/14"},
};

// A list cell with a round head picture, a name, a grey last message and a right-aligned time.
class ConversationCell : public TableViewCell {
public:
    explicit ConversationCell(const QString& id) : TableViewCell(id) {
        head_ = new ImageView(contentView());
        // A radius of 22.5 on the 45x45 head makes it a circle.
        head_->setCornerRadius(22.5);
        name_ = new QLabel(contentView());
        name_->setFont(Fonts::fontWithName("FZLTHJW--GB1-0", 17));
        last_ = new QLabel(contentView());
        last_->setFont(Fonts::systemFont(13));
        // The grey palette is given to both the last-message and the time label.
        QPalette p = last_->palette();
        p.setColor(QPalette::WindowText, rgba(0x8E8E93));
        last_->setPalette(p);
        time_ = new QLabel(contentView());
        time_->setFont(Fonts::systemFont(12));
        time_->setPalette(p);
        time_->setAlignment(Qt::AlignRight);
    }
    // Fills the cell for one conversation, whether the cell is new or reused.
    void show(const Conversation& c) {
        head_->setImage(ImageBundle::shared().image("default_header"));
        name_->setText(c.name);
        last_->setText(c.last);
        time_->setText(c.time);
        // Called directly so the subviews are placed as soon as the texts are set.
        layoutSubviews();
    }

protected:
    // Head centred vertically at the left; name and time on the first line, the time taking the
    // right 90 points; last message below the name. In a 375-point cell the name spans 65..285 and
    // the time 285..365.
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        const int w = width();
        head_->setGeometry(10, (height() - 45) / 2, 45, 45);
        name_->setGeometry(65, 10, w - 65 - 90, 22);
        time_->setGeometry(w - 90, 12, 80, 16);
        last_->setGeometry(65, 36, w - 65 - 10, 18);
    }

private:
    ImageView* head_;
    QLabel* name_;
    QLabel* last_;
    QLabel* time_;
};

// The screen is its own table's data source and delegate; opened records each selected row in
// order.
class ConversationList : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    ConversationList() { setTitle("消息"); }
    TableView* table = nullptr;
    std::vector<int> opened;

protected:
    // The table and the bar button are created when the view loads; table stays null before then,
    // which layoutSubviews checks.
    void viewDidLoad() override {
        setBackgroundColor(this, Qt::white);
        table = new TableView(this);
        table->setObjectName("sessionTable");
        table->setDataSource(this);
        table->setDelegate(this);
        auto* add = new BarButtonItem(ImageBundle::shared().image("barbuttonicon_more"), [] {});
        add->setObjectName("moreButton");
        navigationItem()->setRightBarButtonItem(add);
    }
    void layoutSubviews() override {
        if (table) table->setGeometry(rect());
    }
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(kConversations.size()); }
    // Every row is 65 points high.
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 65; }
    TableViewCell* cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        // A cell is reused when one with the "session" identifier is free; the static_cast holds
        // because only ConversationCell is created with that identifier.
        auto* cell = static_cast<ConversationCell*>(t.dequeueReusableCellWithIdentifier("session"));
        if (!cell) cell = new ConversationCell("session");
        cell->show(kConversations[p.row]);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { opened.push_back(p.row); }
};

// A chat screen with a text field along the bottom; edits records each text the field reports as
// edited.
class ChatScreen : public ViewController {
public:
    explicit ChatScreen(const QString& name) { setTitle(name); }
    QLineEdit* field = nullptr;
    QStringList edits;

protected:
    void viewDidLoad() override {
        setBackgroundColor(this, rgba(0xEBEBEB));
        field = new QLineEdit(this);
        field->setObjectName("inputTextView");
        field->setPlaceholderText("输入消息");
        // textEdited is emitted for typed input but not for setText, so edits only holds what was
        // typed.
        QObject::connect(field, &QLineEdit::textEdited, [this](const QString& t) { edits << t; });
    }
    void layoutSubviews() override {
        // The field sits 8 points in from each side, 36 high, with its top 44 points above the
        // bottom.
        if (field) field->setGeometry(8, height() - 44, width() - 16, 36);
    }
};

using SampleScreenTest = qttest::ScreenTest;

// Builds the list under a navigation bar, opens a row, types into a pushed chat, shows an alert,
// and goes back, saving a PNG at each stage.
TEST_F(SampleScreenTest, AConversationListAndAChatDrawnWithChineseText) {
    auto* window = makeWindow();
    auto* list = new ConversationList;
    auto* nav = new NavigationController(list);
    window->setRootViewController(nav);
    driver.settle();

    // What the list shows reads back, and every character of it has a glyph.
    const QStringList shown = driver.visibleTexts();
    for (const auto& c : kConversations) {
        EXPECT_TRUE(shown.contains(c.name)) << c.name.toStdString();
        EXPECT_TRUE(shown.contains(c.last)) << c.last.toStdString();
        EXPECT_EQ(TextSize::missingGlyphs(c.name + c.last, Fonts::systemFont(17)), QString());
    }
    const QString listPng = qttest::ScreenDriver::savePng(window, "toolkit-sample-list");
    // A drawn screen gives a PNG of more than 5000 bytes.
    EXPECT_GT(QFileInfo(listPng).size(), 5000);

    ASSERT_TRUE(driver.tap(driver.findByText("王芳")));
    // The tapped row is index 2 in kConversations.
    EXPECT_EQ(list->opened, std::vector<int>{2});

    auto* chat = new ChatScreen("王芳");
    nav->pushViewController(chat, true);
    // Runs the test clock through the push animation.
    driver.advance(NavigationController::kTransitionDuration);
    // Chinese arrives as from an input method: one commit, no key clicks.
    ASSERT_TRUE(driver.type(chat->field, "晚上一起吃饭吗？🍜"));
    EXPECT_EQ(chat->field->text(), "晚上一起吃饭吗？🍜");
    // A single entry shows the whole text arrived in one textEdited signal.
    EXPECT_EQ(chat->edits, QStringList{"晚上一起吃饭吗？🍜"});
    qttest::ScreenDriver::savePng(window, "toolkit-sample-chat");

    auto* alert = new AlertView("重发该消息？", "", nullptr, "取消", {"删除", "重发"});
    alert->show();
    qttest::ScreenDriver::savePng(window, "toolkit-sample-alert");
    // pressAlertButton finds the alert's button by its text.
    ASSERT_TRUE(driver.pressAlertButton("取消"));

    ASSERT_TRUE(driver.tap("backButton"));
    driver.advance(NavigationController::kTransitionDuration);
    // The back button popped the chat, leaving the list on top.
    EXPECT_EQ(nav->topViewController(), list);
}

}  // namespace
