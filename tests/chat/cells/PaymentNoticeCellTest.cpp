// The payment notices: who claimed or paid, in one coloured line on a pill
// centred on the screen, the anonymous form, and the cache of user names.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/notice/AACollectionDescCell.h"
#include "chat/cells/notice/RedPackDescCell.h"
#include "chat/cells/notice/ZRUserInfoUtil.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"

#include <QLabel>

#include <ostream>

using namespace celltest;

namespace {

// One row of the table: the case name, the message type, the JSON payload, and the exact plain
// text the cell must show.
struct NoticeCase {
    const char* name;
    int32_t type;
    const char* payload;
    const char* line;
};

// Lets googletest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class PaymentNotice : public CellScreenTest, public ::testing::WithParamInterface<NoticeCase> {
protected:
    void SetUp() override {
        CellScreenTest::SetUp();
        // Stored before each case, so Open_User "erin" resolves to 艾琳; "zed" is never stored and
        // yields no name.
        storeUsers({{"erin", "艾琳", "财务部"}});
    }
};

TEST_P(PaymentNotice, TheLineNamesWhoAndWhatIsLeft) {
    const NoticeCase& c = GetParam();
    const MessagePtr m = makeMessage(c.type, Message::kIncoming, Message::kReceived, c.payload);
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<PaymentNoticeCell>(0);
    // Both type 1024 and type 1025 must come out as a PaymentNoticeCell; the ASSERT stops the case
    // before a null cell is used.
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->plainText(), QString::fromUtf8(c.line));
    EXPECT_EQ(chat->rowHeight(0), 30);
    const QRectF pill = toolkit::frame(cell->pillView());
    // The pill is centred on the screen's width, not the table's.
    EXPECT_DOUBLE_EQ(pill.center().x(), toolkit::Screen::bounds().width() / 2);
    EXPECT_EQ(pill.height(), 20);
    if (*c.payload) {
        EXPECT_TRUE(cell->noticeLabel()->text().contains("color:red"));
    } else {
        // An empty payload gives the generic wording at a fixed width of 150, while any non-empty
        // payload gives a label whose markup carries red.
        EXPECT_EQ(pill.width(), 150);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notices, PaymentNotice,
    ::testing::Values(
        NoticeCase{"RedPacketWithPacketsLeft", 1024, R"({"Open_User":"erin","Balance":2,"Url":"u"})",
                   "艾琳抢到了你的红包,还剩2个红包"},
        NoticeCase{"CollectionAllPaid", 1025, R"({"Open_User":"erin","Balance":0})", "艾琳支付了你的AA收款,已收齐."},
        NoticeCase{"NamedPacketOfAnUnknownUser", 1024, R"({"Open_User":"zed","Typestr":"新年红包","Balance":"x"})",
                   "抢到了你的新年红包,你的红包被领完了"},
        NoticeCase{"NotJson", 1025, "not json", "支付了你的AA收款,已收齐."},
        NoticeCase{"EmptyRedPacket", 1024, "", "某人领取了红包"},
        NoticeCase{"EmptyCollection", 1025, "", "某人支付了AA收款"}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

class PaymentNoticeCache : public CellScreenTest {};

TEST_F(PaymentNoticeCache, TheSecondNoticeOfAUserUsesTheCachedName) {
    storeUsers({{"frank", "弗兰克", ""}});
    ZRUserInfoUtil& util = ZRUserInfoUtil::shareInstance();
    // The util is a shared instance whose counter carries over between tests, so the count is
    // measured from this point.
    const int before = util.lookups();
    CellHostScreen* chat = showChat({makeMessage(1024, Message::kIncoming, Message::kReceived, R"({"Open_User":"frank"})"),
                                     makeMessage(1025, Message::kIncoming, Message::kReceived, R"({"Open_User":"frank"})")});
    // Two notices for frank cost one lookup: the second cell reads the cached name.
    EXPECT_EQ(util.lookups(), before + 1);
    EXPECT_TRUE(chat->cellAt<PaymentNoticeCell>(1)->plainText().startsWith(QString::fromUtf8("弗兰克")));
}

TEST_F(PaymentNoticeCache, NoticesOnTheirPillsInAChat) {
    storeUsers({{"erin", "艾琳", "财务部"}});
    showChat({makeMessage(1, Message::kMine, Message::kSent, "大家新年快乐，红包已发！"),
              makeMessage(1024, Message::kIncoming, Message::kReceived, R"({"Open_User":"erin","Balance":2})"),
              makeMessage(1025, Message::kIncoming, Message::kReceived,
                          R"({"Open_User":"erin","Typestr":"聚餐AA","Balance":3})"),
              makeMessage(1024, Message::kIncoming, Message::kReceived, ""),
              makeMessage(1025, Message::kIncoming, Message::kReceived, R"({"Open_User":"erin","Balance":0})")});
    savePng("cells_payment_notice");
}

}  // namespace
