// What the one-to-one chat does with its rows: delete (with the time row
// that would stand over nothing), revoke (own, and a peer's under the IM
// manager's rule), forward through the picker seam, reading a burnt video,
// and the pages of red-packet rows.
#include "ChatScreenFixture.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/web/ZarvoWebView.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/cells/burn/BurnAfterReadMsgCell.h"
#include "chat/cells/card/KX_ProductInfoCell.h"
#include "chat/cells/seams/MediaViewers.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/single/ImChatVC.h"
#include "chat/single/PaymentPageAddress.h"
#include "general/bubble/MenuImageView.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "input/bar/IMTextBar.h"
#include "input/bar/JJTextView.h"
#include "store/IMDataManager.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"
#include "xmpp/facade/XmppEventType.h"

#include "base/NotificationCenter.h"

#include <QDir>
#include <QLabel>

#include <ostream>

namespace chattest {
namespace {

// Helpers read the table's rows and the stored messages, and send text through the real input bar.
class ChatActions : public ChatScreenTest {
protected:
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& m : chat_->messageList()) out.push_back(m->messageId());
        return out;
    }
    // True when the store still returns an object for the id; a deleted message is expected to
    // come back as something else.
    bool stored(const std::string& id) { return IMDataManager::shareInstance()->getMsgsByMsgId(id).is_object(); }
    MessagePtr sendText(const QString& text) {
        driver.type(chat_->textBar()->textView(), text);
        driver.pressKey(chat_->textBar()->textView(), Qt::Key_Return);
        // The newly sent message is taken as the table's last row.
        const MessagePtr sent = chat_->messageList().back();
        waitUntil([&] { return sent->messageState == Message::kSent; });
        return sent;
    }
};

// rows are stored in the given order; type 101 marks a time row, 1 a plain message.
struct DeleteCase {
    const char* name;
    std::vector<std::pair<const char*, int>> rows;  // id, type
    const char* deleted;
    std::vector<std::string> left;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class ChatDelete : public ChatActions, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ChatDelete, TheRowGoesWithATimeRowLeftStandingOverNothing) {
    const DeleteCase& c = GetParam();
    int64_t date = now() - 1000;
    // Dates rise by one second per row, keeping the table in the listed order; time rows get a
    // single space as content.
    for (const auto& [id, type] : c.rows) storeMessage(id, date++, 1, 16, type, type == 101 ? " " : "");
    openChat();
    ASSERT_EQ(chat_->messageList().size(), c.rows.size());
    // Goes through the same delegate event the bubble menu sends.
    chat_->processEvent(ZarvoMsgBaloonBaseCellDelegate::kDelete, rowMessage(c.deleted));
    driver.settle();
    EXPECT_EQ(ids(), c.left);
    for (const auto& [id, type] : c.rows) {
        const bool kept = std::find(c.left.begin(), c.left.end(), id) != c.left.end();
        // The store must agree with the table: each row left is stored, and each removed row, time
        // row included, is gone.
        EXPECT_EQ(stored(id), kept) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChatDelete,
    ::testing::Values(DeleteCase{"TheOnlyMessageAfterATimeRow", {{"t1", 101}, {"m1", 1}}, "m1", {}},
                      DeleteCase{"OneOfTwoMessagesAfterATimeRow", {{"t1", 101}, {"m1", 1}, {"m2", 1}}, "m1", {"t1", "m2"}},
                      DeleteCase{"AMessageBeforeTheNextTimeRow",
                                 {{"t1", 101}, {"m1", 1}, {"t2", 101}, {"m2", 1}}, "m1", {"t2", "m2"}},
                      DeleteCase{"TheFirstRow", {{"m1", 1}, {"m2", 1}}, "m1", {"m2"}}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST_F(ChatActions, AnOwnMessageIsRevokedHereAndAtThePeer) {
    openChat();
    const MessagePtr sent = sendText(QString::fromUtf8("说错了"));
    ASSERT_EQ(sent->messageState, Message::kSent);
    // The bubble offers to take it back: it is the user's own, and recent.
    MessageFacts facts = ZarvoMsgBaloonBaseCell::factsOf(*sent);
    // The rule is checked on the toolkit clock: it holds for a message dated now and no longer
    // holds three minutes back.
    facts.messageDate = static_cast<int64_t>(toolkit::DelayedCalls::now());
    EXPECT_TRUE(MenuImageView::withdrawRuleHolds(facts));
    facts.messageDate -= 3 * 60;
    EXPECT_FALSE(MenuImageView::withdrawRuleHolds(facts));

    chat_->processEvent(ZarvoMsgBaloonBaseCellDelegate::kRevoke, sent);
    // A revoked message becomes type -1 both in its row and in the store, and bob gets a revoke
    // event carrying its id.
    EXPECT_EQ(rowMessage(sent->messageId())->messageType, -1);
    EXPECT_EQ(IMDataManager::shareInstance()->getMsgsByMsgId(sent->messageId())["MsgType"], -1);
    const auto revoke = bob().waitFor(XmppEventRevoke);
    ASSERT_TRUE(revoke) << prosody_->logTail();
    EXPECT_EQ((*revoke)["messageId"], sent->messageId());
}

TEST_F(ChatActions, APeerTakesBackOnlyItsOwnMessages) {
    openChat();
    ASSERT_TRUE(bobSays("收回这句", "B-1"));
    ASSERT_TRUE(bobSays("这句留着", "B-2"));
    const MessagePtr mine = sendText(QString::fromUtf8("我的话"));
    ASSERT_TRUE(bob().facade->revokeMessageId("B-1", PayloadJson::write({{"fromId", kBob}, {"messageId", "B-1"}, {"message", "收回这句"}}), kAlice));
    // The payload names bob as the sender of B-1, his own message, so the row turns to -1.
    ASSERT_TRUE(waitUntil([&] { return rowMessage("B-1")->messageType == -1; }));
    // Bob cannot take alice's message back.
    ASSERT_TRUE(bob().facade->revokeMessageId(mine->messageId(), "{}", kAlice));
    // A condition that is never true simply waits one second of real time for the notice to
    // arrive.
    waitUntil([] { return false; }, 1);
    EXPECT_EQ(rowMessage(mine->messageId())->messageType, 1);
    // Nor can anyone else take back one of bob's.
    base::NotificationCenter::defaultCenter().post("kRevokeMsg", "carol@localhost", base::Value{{"MsgId", "B-2"}});
    EXPECT_EQ(rowMessage("B-2")->messageType, 1);
}

TEST_F(ChatActions, ForwardingOpensThePickerWithTheMessage) {
    openChat();
    ASSERT_TRUE(bobSays("转给别人", "B-1"));
    chat_->processEvent(ZarvoMsgBaloonBaseCellDelegate::kForward, rowMessage("B-1"));
    driver.advance(1);
    // Forwarding presents a navigation controller whose first screen is the contact picker.
    auto* presented = qobject_cast<toolkit::NavigationController*>(chat_->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->viewControllers().front()->objectName(), "ContactSelectionViewController");
}

// The media layer's player, as far as this test needs it: what it was asked to play.
class RecordingViewers : public MediaViewers {
public:
    // played belongs to the test and must outlive the installed viewers; each test uninstalls them
    // before returning.
    explicit RecordingViewers(std::vector<std::pair<std::string, std::string>>* played) : played_(played) {}
    // Records the local path and remote address, and returns an empty controller so the chat has
    // something to present.
    toolkit::ViewController* makeVideoPlayer(const std::string& path, const std::string& url) override {
        played_->emplace_back(path, url);
        return new toolkit::ViewController;
    }
    std::vector<std::pair<std::string, std::string>>* played_;
};

TEST_F(ChatActions, ABurntVideoPlaysFromTheNamesInsideItsMessage) {
    std::vector<std::pair<std::string, std::string>> played;
    MediaViewers::install(std::make_unique<RecordingViewers>(&played));
    openChat();
    // Type 128 with an inner msgType of 32 is the burnt video; its file name and address sit in a
    // nested JSON string.
    const auto burnt = [](const std::string& fileName) {
        auto m = std::make_shared<Message>();
        m->messageType = 128;
        m->extendInformation = PayloadJson::write(
            {{"msgType", 32}, {"descStr", "video"},
             {"message", PayloadJson::write({{"FileName", fileName}, {"FileUrl", "f/abc/clip.mp4"}})}});
        return m;
    };
    chat_->browserMessage(burnt("clip.mp4"), nullptr);
    driver.advance(1);
    // Dismissing the first player lets the second be presented.
    chat_->dismissViewControllerAnimated(false);
    driver.advance(1);
    // A name from the peer that is no plain file name finds no local file.
    chat_->browserMessage(burnt("../../secrets"), nullptr);
    driver.advance(1);
    ASSERT_EQ(played.size(), 2u);
    // cleanPath makes separator and dot differences irrelevant; the path is the download directory
    // plus the file name, and the address is the inner file host, a slash and FileUrl.
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(played[0].first)),
              QDir::cleanPath(QString::fromStdString(im()->getDownloadFilePath().value_or("?") + "/clip.mp4")));
    EXPECT_EQ(played[0].second, im()->innerFileHost() + "/f/abc/clip.mp4");
    EXPECT_EQ(played[1].first, "");
    MediaViewers::install(nullptr);
}

// Shown once: the player gets the video, and the stored message and its row
// keep nothing of it, so a second tap opens nothing.
TEST_F(ChatActions, ABurntVideoIsDestroyedOnceItsPlayerOpens) {
    std::vector<std::pair<std::string, std::string>> played;
    MediaViewers::install(std::make_unique<RecordingViewers>(&played));
    storeMessage("bv-1", now() - 30, 1, 0, 128,
                 PayloadJson::write({{"msgType", 32},
                                     {"descStr", "video"},
                                     {"message", PayloadJson::write({{"FileName", "clip.mp4"}, {"FileUrl", "f/c.mp4"}})}}));
    openChat();
    // Looks the cell up on each call rather than keeping a pointer across table reloads.
    const auto burnCell = [&] {
        return dynamic_cast<BurnAfterReadMsgCell*>(
            chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf("bv-1"), 0)));
    };
    ASSERT_TRUE(burnCell());
    burnCell()->tapHandle();
    driver.advance(1);
    ASSERT_EQ(played.size(), 1u);
    const base::Value row = IMDataManager::shareInstance()->getMsgsByMsgId("bv-1");
    // Opening the player marks the stored message read and empties its content, and the row in the
    // table is marked read too.
    EXPECT_EQ(row["MsgState"], Message::kRead);
    EXPECT_EQ(row["Content"], "");
    EXPECT_EQ(rowMessage("bv-1")->messageState, Message::kRead);
    chat_->dismissViewControllerAnimated(false);
    driver.advance(1);
    ASSERT_TRUE(burnCell());
    burnCell()->tapHandle();
    driver.advance(1);
    // The second tap must not reach the player again.
    EXPECT_EQ(played.size(), 1u);
    MediaViewers::install(nullptr);
}

// A product card draws the product of its payload, and its tap pushes the
// detail page from the chat.
TEST_F(ChatActions, AProductCardShowsItsProductAndOpensItsPage) {
    const std::string page = service_.url("/product/88");
    // The payload has a null tag and an empty image address; the subtitle label is expected to
    // stay empty.
    storeMessage("pc-1", now() - 30, 1, 16, 4096,
                 PayloadJson::write({{"data",
                                      {{"title", "青岛三日游"},
                                       {"tag", nullptr},
                                       {"price", "1299起"},
                                       {"type", "跟团游"},
                                       {"imageUrl", ""},
                                       {"touchDtlUrl", page}}}}));
    openChat();
    auto* card = dynamic_cast<KX_ProductInfoCell*>(
        chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf("pc-1"), 0)));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), QString::fromUtf8("青岛三日游"));
    EXPECT_EQ(card->typeLabel()->text(), QString::fromUtf8("跟团游"));
    EXPECT_EQ(card->subTitleLabel()->text(), QString());
    EXPECT_EQ(card->touchUrl(), page);
    // The tap pushes a web view onto the chat's navigation stack, opened on the card's page.
    card->onClick();
    driver.advance(1);
    auto* browser = qobject_cast<ZarvoWebView*>(nav_->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->url(), page);
}

TEST_F(ChatActions, AReviewAccountIsToldARedPacketExpired) {
    storeMessage("rp-1", now() - 60, 1, 16, 512, R"({"typestr":"恭喜发财","type":"红包","url":"http://pay.localhost/p?id=1"})");
    // alice is made a reserved account, so a red packet answers with an alert; the list is cleared
    // at the end for the tests that follow.
    im()->setReservedAccounts({"alice"});
    openChat();
    chat_->didSelectRowAtIndexPath(*chat_->tableView(), toolkit::IndexPath::forRow(rowOf("rp-1"), 0));
    auto alert = driver.lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, QString::fromUtf8("该消息已过期。"));
    im()->setReservedAccounts({});
}

// Only a tap opens a red packet: a press held into a long press is the
// bubble's, also when it has no menu to show.
TEST_F(ChatActions, ARedPacketOpensOnATapNotOnALongPress) {
    storeMessage("rp-2", now() - 60, 1, 16, 512, R"({"typestr":"恭喜发财","type":"红包","url":"http://pay.localhost/p?id=2"})");
    // A review account is answered with an alert in place of the page.
    im()->setReservedAccounts({"alice"});
    openChat();
    auto* cell = dynamic_cast<ZarvoMsgBaloonBaseCell*>(
        chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf("rp-2"), 0)));
    ASSERT_TRUE(cell && cell->backView());
    const size_t before = driver.openAlerts().size();
    // A one-second hold must open nothing; the tap that follows must add exactly one alert.
    ASSERT_TRUE(driver.longPress(cell->backView(), 1.0));
    EXPECT_EQ(driver.openAlerts().size(), before);
    ASSERT_TRUE(driver.tap(cell->backView()));
    EXPECT_EQ(driver.openAlerts().size(), before + 1);
    im()->setReservedAccounts({});
}

struct PageCase {
    const char* name;
    const char* address;
    bool credentials;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PaymentPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(PaymentPages, OnlyTheConfiguredHostsGetTheUserAndKey) {
    const PageCase& c = GetParam();
    // The third entry has no address, so it matches no page.
    const std::vector<std::optional<std::string>> hosts{std::string("https://pay.example.com/redpack"),
                                                        std::string("https://aa.example.com:8443/collect"), std::nullopt};
    const std::string credentials = PaymentPageAddress::credentialQuery("alice", "SIGN", "bob@localhost", "K-1");
    const std::string opened = PaymentPageAddress::forRow(c.address, hosts, credentials);
    if (c.credentials) {
        // Credentials join the address with ? or & depending on whether it already has a query;
        // the @ in the user id is escaped as %40.
        EXPECT_EQ(opened, std::string(c.address) + (std::string(c.address).find('?') == std::string::npos ? "?" : "&") +
                              "username=alice&sign=SIGN&company=velko&user_id=bob%40localhost&rk=K-1");
    } else {
        EXPECT_EQ(opened, c.address);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PaymentPages,
    ::testing::Values(PageCase{"RedPacketHost", "https://pay.example.com/open?id=7", true},
                      PageCase{"CollectionHostAndPort", "https://aa.example.com:8443/pay?id=8", true},
                      PageCase{"WithoutQuery", "https://pay.example.com/open", true},
                      PageCase{"AnotherHost", "https://evil.example.net/open?id=7", false},
                      PageCase{"PlainHttp", "http://pay.example.com/open?id=7", false},
                      PageCase{"AnotherPort", "https://aa.example.com/pay?id=8", false},
                      PageCase{"HostAsUserPart", "https://pay.example.com@evil.example.net/x", false},
                      PageCase{"NotAnAddress", "javascript:alert(1)", false}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(PaymentPageSignature, IsTheUpperCaseMd5OfUserAndSuffix) {
    // The expected signature is a fixed value for this user and suffix.
    EXPECT_EQ(PaymentPageAddress::signature("alice", "0123456789ABCDEF0123456789ABCDEF"),
              "E1D20CFCB4B80A2D8FD4840ECDE1EF89");
}

}  // namespace
}  // namespace chattest
