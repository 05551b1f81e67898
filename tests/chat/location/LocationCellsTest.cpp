// The two location cells: their heights, where the snapshot, the marks, the
// name and the head go for each kind of row, the snapshot from the cache or
// the file server, the resend of a failed location, the viewer on a tap, the
// start message's bubble; and the pair of each as a chat shows them.
#include "chat/location/LocationTestSupport.h"

#include "chat/location/cells/LocationShareMsgCell.h"
#include "chat/location/cells/ShapedImageView.h"
#include "chat/location/cells/ShareLocationChatCell.h"
#include "chat/location/map/MapView.h"
#include "chat/location/map/PointAnnotation.h"
#include "chat/location/screens/UserLocationViewController.h"

#include "app/registry/ClassCatalog.h"
#include "app/registry/Zarvo.h"
#include "app/registry/ZarvoMessageManager.h"
#include "chat/base/ChatCellCatalog.h"
#include "chat/base/MsgCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "general/bubble/MenuImageView.h"
#include "general/categories/UIColorUtility.h"
#include "im/KX_DataController.h"
#include "im/manager/ImNotifications.h"
#include "im/payloads/LocationPayload.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/screens/Window.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/navigation/ZarvoViewController.h"

#include "base/NotificationCenter.h"

#include <QBuffer>
#include <QLabel>

#include <ostream>

namespace {

using locationtest::waitUntil;

// The row width every laid-out cell gets; the right-side frames below are derived from it.
constexpr double kWidth = 375;

// Gives the cells a delegate that drops every event, so taps and menu actions reach no screen.
class NoEventsDelegate : public ZarvoMsgBaloonBaseCellDelegate {
public:
    void processEvent(int32_t, const MessagePtr&) override {}
};

// The place JSON of every location message here: name, address, and coordinates as strings.
const char* const kPlaceJson =
    R"({"name":"北京饭店","adress":"北京市东城区东长安街33号","latitude":"39.915578","longitude":"116.415108"})";

// Builds a location message (type 16) from bob. Its body is display text linking through an obj
// tag, and the place JSON is in the extend information. The own-location test shows the layout
// putting that JSON into the body.
MessagePtr locationMessage(const std::string& id, int32_t direction, int32_t state) {
    auto m = std::make_shared<Message>();
    m->setMessageId(id);
    m->messageType = 16;
    m->messageDirection = direction;
    m->messageState = state;
    m->nickName = "bob";
    m->from = "bob@localhost";
    m->message = "我在这里，点击查看：[obj type=\"url\" value=\"x\"] (北京市东城区东长安街33号)";
    m->extendInformation = kPlaceJson;
    return m;
}

// Builds a share start message (type 8192). Its body is fallback text, and its extend information
// names the share and the starter.
MessagePtr shareStart(const std::string& id, int32_t direction, int32_t state) {
    auto m = std::make_shared<Message>();
    m->setMessageId(id);
    m->messageType = 8192;
    m->messageDirection = direction;
    m->messageState = state;
    m->nickName = "bob";
    m->message = "发起了位置共享,请升级最新App客户端查看。";
    m->extendInformation = R"({"shareId":"ABC","fromId":"bob@localhost"})";
    return m;
}

// Encodes a solid colour as PNG bytes, used both as a cached snapshot and as a served file. The
// pixel colour then tells which source the cell used.
QByteArray pngOf(const QColor& colour, QSize size = QSize(120, 80)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One height case: message type, chat type and the expected row height.
struct HeightCase {
    const char* name;
    int32_t type;
    int32_t chatType;
    double height;
};
void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

class LocationCellHeights : public ::testing::TestWithParam<HeightCase> {};

// The heights depend only on type and chat type here, so an empty Message serves. Any type other
// than 16 goes to the share start cell.
TEST_P(LocationCellHeights, EachKindHasItsRowHeight) {
    const HeightCase& c = GetParam();
    const Message message;
    const double height = c.type == 16 ? LocationShareMsgCell::getCellHeightWihtMessage(message, c.chatType)
                                       : ShareLocationChatCell::getCellHeightWihtMessage(message, c.chatType);
    EXPECT_EQ(height, c.height);
}

// A group row (chat type 2) is 20 higher for either cell: 170 becomes 190, and 60 becomes 80.
INSTANTIATE_TEST_SUITE_P(Rows, LocationCellHeights,
                         ::testing::Values(HeightCase{"LocationOneToOne", 16, 1, 170},
                                           HeightCase{"LocationGroup", 16, 2, 190},
                                           HeightCase{"ShareStartOneToOne", 8192, 1, 60},
                                           HeightCase{"ShareStartGroup", 8192, 2, 80}),
                         [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

// Runs the start-up registration, then checks that the manager maps each type to a class whose
// cells report that class name.
TEST(LocationCellRegistration, TheRealCellsTakeTheirTypesFromTheStartUpTable) {
    ChatCellCatalog::enterAll();
    Zarvo::shareInstance().initConfiguration();
    for (const auto& [type, name] : std::vector<std::pair<int32_t, std::string>>{{16, "LocationShareMsgCell"},
                                                                                  {8192, "ShareLocationChatCell"}}) {
        auto cls = MsgCellClass::drawable(ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(type));
        ASSERT_TRUE(cls) << name;
        EXPECT_EQ(cls->name(), name);
        std::unique_ptr<ZarvoMsgBaloonBaseCell> cell(cls->makeCell("Cell"));
        EXPECT_EQ(cell->metaObject()->className(), name);
    }
    // The picker must be listed in the class catalog as a kind of ZarvoMsgBaseVC.
    EXPECT_TRUE(ClassCatalog::shared().classNamed("UserLocationViewController")->isSubclassOf("ZarvoMsgBaseVC"));
}

class LocationCellsTest : public locationtest::LocationScreenTest {
protected:
    void SetUp() override {
        LocationScreenTest::SetUp();
        // Records each resend request's sender as a message, so tests can check what was sent
        // again and how it was rebuilt.
        base::NotificationCenter::defaultCenter().addObserver(
            ZarvoMsgBaloonBaseCell::kXmppStreamReSendMessage,
            [this](const base::Notification& note) { resends.push_back(std::static_pointer_cast<Message>(note.sender)); },
            this);
    }
    void TearDown() override {
        // The observer is removed before the fixture's teardown, because its handler captures
        // this.
        base::NotificationCenter::defaultCenter().removeObserver(this);
        LocationScreenTest::TearDown();
    }
    template <class Cell>
    Cell* layOut(const MessagePtr& m, int32_t chatType, double height) {
        if (!window) {
            window = makeWindow();
            host = new ZarvoViewController;
            window->setRootViewController(host);
        }
        auto* cell = new Cell("Cell");
        cell->setParent(host->view());
        cell->setGeometry(0, 70, static_cast<int>(kWidth), static_cast<int>(height));
        cell->setFrameWidth(kWidth);
        cell->setChatType(chatType);
        cell->setDelegate(&delegate);
        cell->setOwerViewController(host);
        cell->setMessage(m);
        cell->refreshUI();
        cell->show();
        driver.settle();
        return cell;
    }

    toolkit::Window* window = nullptr;
    ZarvoViewController* host = nullptr;
    NoEventsDelegate delegate;
    std::vector<MessagePtr> resends;
};

TEST_F(LocationCellsTest, AnOwnLocationShowsItsSnapshotTailRightAndItsSendState) {
    const MessagePtr m = locationMessage("L-own", Message::kMine, Message::kSending);
    auto* cell = layOut<LocationShareMsgCell>(m, 1, 170);
    // The own snapshot hangs right at 375 - 220 = 155, 213 by 148, with its tail on the right
    // (direction 1). There is no bubble, name or head.
    EXPECT_EQ(toolkit::frame(cell->imageView()), QRectF(kWidth - 220, 6, 213, 148));
    EXPECT_EQ(cell->imageView()->direction(), 1u);
    EXPECT_FALSE(cell->backView()->isVisible());
    EXPECT_FALSE(cell->nameLabel()->isVisible());
    EXPECT_FALSE(cell->HeadView()->isVisible());
    // The send marks sit 30 left of the snapshot, at y 5 + 150 - 35 = 120, 30 square.
    const QRectF marks(kWidth - 220 - 30, 5 + 150 - 35, 30, 30);
    EXPECT_EQ(toolkit::frame(cell->actIndView()), marks);
    EXPECT_TRUE(cell->actIndView()->isAnimating());
    // The body became the JSON, in memory.
    EXPECT_EQ(m->message, kPlaceJson);
    // Nothing cached, nothing uploaded: the placeholder.
    EXPECT_FALSE(cell->imageView()->image().isNull());

    // The server's receipt stops the spinner.
    base::NotificationCenter::defaultCenter().post(ImNotifications::kXmppStreamDidSendMessage,
                                                   base::Value{{"messageId", "L-own"}});
    driver.settle();
    EXPECT_EQ(m->messageState, Message::kSent);
    EXPECT_FALSE(cell->actIndView()->isAnimating());
    // The snapshot bubble offers no menu.
    ASSERT_TRUE(cell->backView()->menuActionTypeList());
    EXPECT_TRUE(cell->backView()->menuActionTypeList()->empty());
}

TEST_F(LocationCellsTest, AFailedLocationIsRebuiltForItsResend) {
    const MessagePtr m = locationMessage("L-failed", Message::kMine, Message::kFailed);
    auto* cell = layOut<LocationShareMsgCell>(m, 1, 170);
    // The failed mark takes the spinner's place, at 375 - 250 = 125, y 120.
    ASSERT_TRUE(cell->msgSendFailedImageView()->isVisible());
    EXPECT_EQ(toolkit::frame(cell->msgSendFailedImageView()), QRectF(kWidth - 250, 120, 30, 30));
    // A tap on the mark posts the resend. The body is rebuilt as a marker link from the JSON's
    // latitude,longitude with a title, followed by the address in parentheses, while the JSON
    // stays in the extend information.
    ASSERT_TRUE(driver.tap(cell->msgSendFailedImageView()));
    driver.advance(0.5);
    ASSERT_EQ(resends.size(), 1u);
    EXPECT_EQ(resends[0], m);
    EXPECT_EQ(m->extendInformation, kPlaceJson);
    EXPECT_EQ(m->message.rfind("我在这里，点击查看：[obj type=\"url\" value=\"https://maps.example/marker?location="
                               "39.915578,116.415108&title=",
                               0),
              0u);
    EXPECT_NE(m->message.find("] (北京市东城区东长安街33号)"), std::string::npos);
}

TEST_F(LocationCellsTest, AReceivedLocationShowsItsSnapshotTailLeftAndTheGroupsName) {
    // A received snapshot in a one-to-one chat sits at 7,7, 210 by 146, tail left (direction 0),
    // with no name and no spinner.
    auto* single = layOut<LocationShareMsgCell>(locationMessage("L-in", Message::kIncoming, 0), 1, 170);
    EXPECT_EQ(toolkit::frame(single->imageView()), QRectF(7, 7, 210, 146));
    EXPECT_EQ(single->imageView()->direction(), 0u);
    EXPECT_FALSE(single->nameLabel()->isVisible());
    EXPECT_FALSE(single->actIndView()->isVisible());

    // In a group, the 50 head with corner radius 5 sits at 5,5, and the name sits beside it at 60.
    // The snapshot moves to 67,32: 60 right and 25 down from its one-to-one place.
    auto* group = layOut<LocationShareMsgCell>(locationMessage("L-group", Message::kIncoming, 0), 2, 190);
    EXPECT_TRUE(group->nameLabel()->isVisible());
    EXPECT_EQ(toolkit::frame(group->nameLabel()), QRectF(60, 5, 100, 20));
    EXPECT_EQ(toolkit::frame(group->HeadView()), QRectF(5, 5, 50, 50));
    EXPECT_EQ(group->HeadView()->cornerRadius(), 5);
    EXPECT_EQ(toolkit::frame(group->imageView()), QRectF(67, 32, 210, 146));
    // The tail points left: the outline reaches x 0 at 17 below the top.
    EXPECT_TRUE(group->imageView()->outline().contains(QPointF(1, 17)));
    // At y 40 the outline is inset from x 0, below the tail.
    EXPECT_FALSE(group->imageView()->outline().contains(QPointF(1, 40)));
}

TEST_F(LocationCellsTest, TheSnapshotComesFromTheCacheElseTheFileServer) {
    const QByteArray red = pngOf(Qt::red);
    // A snapshot cached under the message id is used without any request: the only requests
    // allowed are to /nav and /advert.
    KX_DataController::getInstance().saveResourceWithFileName("L-cached", red.toStdString());
    auto* cached = layOut<LocationShareMsgCell>(locationMessage("L-cached", Message::kMine, Message::kSent), 1, 170);
    EXPECT_EQ(cached->imageView()->image().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(service_.requests().size(), 0u + service_.requests("/nav").size() + service_.requests("/advert").size());

    // With nothing cached, the JSON's fileUrl is fetched under /file and drawn once it arrives, in
    // one request.
    service_.setResponse("GET", "/file/upload/snap.png", StandInResponse::bytes(pngOf(Qt::blue).toStdString(), "image/png"));
    const MessagePtr m = locationMessage("L-uploaded", Message::kIncoming, 0);
    m->extendInformation = PayloadJson::write(
        base::Value{{"name", "x"}, {"adress", "y"}, {"latitude", "1"}, {"longitude", "2"}, {"fileUrl", "upload/snap.png"}});
    auto* downloaded = layOut<LocationShareMsgCell>(m, 1, 170);
    ASSERT_TRUE(waitUntil([&] { return downloaded->imageView()->image().pixelColor(5, 5) == QColor(Qt::blue); }));
    EXPECT_EQ(service_.requestCount("/file/upload/snap.png"), 1u);
}

TEST_F(LocationCellsTest, ATapOnTheSnapshotOpensThePlaceInTheViewer) {
    const MessagePtr m = locationMessage("L-tap", Message::kIncoming, 0);
    auto* cell = layOut<LocationShareMsgCell>(m, 1, 170);
    // Without an owning controller, a tap presents nothing.
    cell->setOwerViewController(nullptr);
    ASSERT_TRUE(driver.tap(cell->imageView()));
    driver.advance(0.5);
    EXPECT_FALSE(host->presentedViewController());

    cell->setOwerViewController(host);
    // With the owner set, the tap presents the viewer in view-only mode. It shows the JSON's name
    // and address and a single pin.
    ASSERT_TRUE(driver.tap(cell->imageView()));
    driver.advance(1);
    auto* viewer = dynamic_cast<UserLocationViewController*>(host->presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isNotSend());
    EXPECT_EQ(viewer->dispalyName(), "北京饭店");
    EXPECT_EQ(viewer->dispalyAdr(), "北京市东城区东长安街33号");
    ASSERT_EQ(viewer->mapView()->annotations().size(), 1u);
    const LocationCoordinate2D pinned = viewer->mapView()->annotations().front()->coordinate();
    // The pin is not at the JSON's coordinates but near 39.909, 116.4086, within 0.001.
    EXPECT_NEAR(pinned.latitude, 39.909, 0.001);
    EXPECT_NEAR(pinned.longitude, 116.4086, 0.001);
    // Dismissed without animation, and the clock advanced, so the viewer is gone before teardown.
    viewer->dismissViewControllerAnimated(false);
    driver.advance(1);
}

TEST_F(LocationCellsTest, TheStartMessageShowsTheSameWordsEitherWay) {
    auto* own = layOut<ShareLocationChatCell>(shareStart("S-own", Message::kMine, Message::kSent), 1, 60);
    // The own start bubble is 170 by 40 at 375 - 175 = 200. Its title starts 10 in, and the icon
    // sits on its right at 375 - 45.
    EXPECT_EQ(toolkit::frame(own->backView()), QRectF(kWidth - 175, 5, 170, 40));
    EXPECT_EQ(toolkit::frame(own->titleLabel()), QRectF(kWidth - 165, 5, 120, 40));
    EXPECT_EQ(toolkit::frame(own->imageView()), QRectF(kWidth - 45, 10, 30, 30));
    EXPECT_EQ(own->titleLabel()->text(), QString::fromUtf8("我发起了位置共享"));
    EXPECT_EQ(own->titleLabel()->palette().color(QPalette::WindowText), UIColorUtility::rightBallocFontColor());

    // The received bubble mirrors it: bubble at 5, icon at 15, title after the icon at 45. The
    // words are the same, drawn in the left bubble's font colour, and the menu is empty.
    auto* received = layOut<ShareLocationChatCell>(shareStart("S-in", Message::kIncoming, 0), 1, 60);
    EXPECT_EQ(toolkit::frame(received->backView()), QRectF(5, 5, 170, 40));
    EXPECT_EQ(toolkit::frame(received->imageView()), QRectF(15, 10, 30, 30));
    EXPECT_EQ(toolkit::frame(received->titleLabel()), QRectF(45, 5, 120, 40));
    EXPECT_EQ(received->titleLabel()->text(), QString::fromUtf8("我发起了位置共享"));
    EXPECT_EQ(received->titleLabel()->palette().color(QPalette::WindowText), UIColorUtility::leftBallocFontColor());
    ASSERT_TRUE(received->backView()->menuActionTypeList());
    EXPECT_TRUE(received->backView()->menuActionTypeList()->empty());

    // A failed one is offered for resending as it is.
    const MessagePtr failed = shareStart("S-failed", Message::kMine, Message::kFailed);
    auto* cell = layOut<ShareLocationChatCell>(failed, 1, 60);
    // Tapping the failed mark posts the resend, whose body now holds the extend information's
    // JSON.
    ASSERT_TRUE(driver.tap(cell->msgSendFailedImageView()));
    driver.advance(0.5);
    ASSERT_EQ(resends.size(), 1u);
    EXPECT_EQ(resends[0]->message, R"({"shareId":"ABC","fromId":"bob@localhost"})");
}

// The cells stacked as the chat's table shows them.
class CellPairSource : public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
public:
    // The rows in table order; the count, heights and cells are all read from them by row.
    std::vector<MessagePtr> rows;
    ZarvoMsgBaloonBaseCellDelegate* cellDelegate = nullptr;
    int numberOfRowsInSection(toolkit::TableView&, int) override { return static_cast<int>(rows.size()); }
    // Both kinds of cell are measured for chat type 1.
    double heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& path) override {
        const Message& m = *rows[static_cast<size_t>(path.row)];
        return m.messageType == 16 ? LocationShareMsgCell::getCellHeightWihtMessage(m, 1)
                                   : ShareLocationChatCell::getCellHeightWihtMessage(m, 1);
    }
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override {
        const MessagePtr& m = rows[static_cast<size_t>(path.row)];
        // Reuse is keyed by type and direction, so a recycled cell has the right class and side.
        const QString id = QString("Cell %1 %2").arg(m->messageType).arg(m->messageDirection);
        auto* cell = static_cast<ZarvoMsgBaloonBaseCell*>(table.dequeueReusableCellWithIdentifier(id));
        // Width, chat type and delegate are set once, when a cell is made. The message and the
        // layout are applied again for every row.
        if (!cell) {
            cell = m->messageType == 16 ? static_cast<ZarvoMsgBaloonBaseCell*>(new LocationShareMsgCell(id))
                                        : new ShareLocationChatCell(id);
            cell->setFrameWidth(table.viewport()->width());
            cell->setChatType(1);
            cell->setDelegate(cellDelegate);
        }
        cell->setMessage(m);
        cell->refreshUI();
        return cell;
    }
};

TEST_F(LocationCellsTest, ThePairsAsAChatShowsThem) {
    toolkit::Window* w = makeWindow();
    {
        // Snapshots rendered by the map itself, cached as an upload leaves them.
        auto* map = new MapView(w);
        // A 375 by 281 map is centred with a 0.006 span and one pin. Half a second of clock lets
        // it draw before the snapshot is taken.
        toolkit::setFrame(map, QRectF(0, 0, 375, 281));
        map->show();
        map->setRegion(CoordinateRegion{{39.9095, 116.4086}, 0.006, 0.006}, false);
        map->addAnnotation(std::make_shared<PointAnnotation>(LocationCoordinate2D{39.9095, 116.4086}, "", ""));
        driver.advance(0.5);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        map->takeSnapshot().save(&buffer, "PNG");
        // The snapshot is cached under P-1 and P-2, the ids of the two location rows, because the
        // cells read their snapshot by message id.
        for (const char* id : {"P-1", "P-2"}) KX_DataController::getInstance().saveResourceWithFileName(id, bytes.toStdString());
        // The map is deleted once its snapshot bytes are saved.
        delete map;
    }
    auto* chat = new ZarvoViewController;
    chat->setTitle("bob");
    // The chat sits in a nav controller, so the picture includes its title bar.
    w->setRootViewController(new ZarvoNavController(chat));
    driver.settle();
    auto* table = new toolkit::TableView(chat->view());
    toolkit::setBackgroundColor(table, UIColorUtility::zarvoChatBgColor());
    table->setSeparatorsVisible(false);
    // The table fills the chat's view and uses the pair source as both data source and delegate.
    table->setGeometry(chat->view()->rect());
    CellPairSource source;
    source.cellDelegate = &delegate;
    source.rows = {locationMessage("P-1", Message::kIncoming, 0), locationMessage("P-2", Message::kMine, Message::kSent),
                   shareStart("P-3", Message::kIncoming, 0), shareStart("P-4", Message::kMine, Message::kSent)};
    table->setDataSource(&source);
    table->setDelegate(&source);
    table->show();
    table->reloadData();
    driver.settle();
    qttest::ScreenDriver::savePng(w, "location_cells_pair");
    // All four rows must be on screen.
    EXPECT_EQ(table->visibleCells().size(), 4u);
}

}  // namespace
