// The message-type registry: which classes it accepts, what it answers for
// types never registered, the "+" item list, and what the start-up
// registration leaves in it.
#include "app/registry/ClassCatalog.h"
#include "app/registry/Zarvo.h"
#include "app/registry/ZarvoMessageManager.h"
#include "im/payloads/MessageTypes.h"

#include "qtsupport/ScreenTest.h"
#include "toolkit/screens/ViewController.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <set>

namespace {

ClassPtr makeClass(const std::string& name, ClassPtr superclass) {
    return std::make_shared<ClassInfo>(name, std::move(superclass), [name] {
        auto* object = new QObject;
        object->setObjectName(QString::fromStdString(name));
        return object;
    });
}

const ClassPtr kBaseCell = makeClass(ZarvoMessageManager::kBaseCellClassName, nullptr);
const ClassPtr kBaseScreen = makeClass(ZarvoMessageManager::kBaseScreenClassName, nullptr);
const ClassPtr kPlainCell = makeClass("UITableViewCell", nullptr);

std::set<int32_t> asSet(const std::vector<int32_t>& list) { return {list.begin(), list.end()}; }

class ZarvoMessageManagerTest : public qttest::ScreenTest {
protected:
    ZarvoMessageManager registry;
};

TEST_F(ZarvoMessageManagerTest, AcceptsOnlyClassesOfTheBaseAndReplacesEarlierOnes) {
    const ClassPtr textCell = makeClass("SingleChatCell", kPlainCell);
    const ClassPtr voiceCell = makeClass("SingleChatVoiceCell", kBaseCell);
    const ClassPtr newerVoiceCell = makeClass("NewVoiceCell", voiceCell);

    registry.setMsgShowText(std::string("[文本]"), 1);
    registry.registerMsgCellClass(textCell, 1);
    registry.registerMsgCellClass(nullptr, 1);
    registry.registerMsgCellClassName("NoSuchClass", 1);
    EXPECT_EQ(registry.getRegisterMsgCellClassForMessageType(1), nullptr);
    EXPECT_EQ(registry.getRegisterMsgCellForMessageType(1), nullptr);
    EXPECT_EQ(registry.getMsgShowTextForMessageType(1), "[文本]");

    registry.registerMsgCellClass(voiceCell, 2);
    registry.registerMsgCellClass(newerVoiceCell, 2);
    registry.registerMsgCellClass(kBaseCell, -1);
    EXPECT_EQ(registry.getRegisterMsgCellClassForMessageType(2), newerVoiceCell);
    EXPECT_EQ(asSet(registry.getSupportMsgTypeList()), (std::set<int32_t>{-1, 2}));
    std::unique_ptr<QObject> cell(registry.getRegisterMsgCellForMessageType(2));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->objectName(), "NewVoiceCell");

    // A screen class is checked against the screen base, not the cell base.
    registry.registerMsgVCClass(voiceCell, 2);
    registry.registerMsgVCClass(makeClass("RedPackVC", kBaseScreen), 512);
    EXPECT_EQ(registry.getRegisterMsgVCClassForMessageType(2), nullptr);
    std::unique_ptr<QObject> screen(registry.getRegisterMsgVCForMessageType(512));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->objectName(), "RedPackVC");
}

TEST_F(ZarvoMessageManagerTest, ListTextsStandAloneAndNothingKeepsTheEarlierOne) {
    EXPECT_EQ(registry.getMsgShowTextForMessageType(256), std::nullopt);
    registry.setMsgShowText(std::string("[红包]"), 512);
    registry.setMsgShowText(std::nullopt, 512);
    EXPECT_EQ(registry.getMsgShowTextForMessageType(512), "[红包]");
    registry.setMsgShowText(std::string("[撤回消息]"), -1);
    EXPECT_EQ(registry.getMsgShowTextForMessageType(-1), "[撤回消息]");
}

TEST_F(ZarvoMessageManagerTest, PlusPanelItemsAreFoundByTypeInListOrder) {
    auto* screen = new toolkit::ViewController;
    registry.addMsgTextBarWithImage("", "空", 7);
    registry.addMsgTextBarWithImage("photo", "照片", 1);
    registry.addMsgTextBarWithImage("camera", "", 2, screen);
    registry.addMsgTextBarWithImage("photo", "照片", 1);
    registry.addMsgTextBarWithImage("album", "相册", 1);
    registry.addMsgTextBarWithImage("big", "大", -5);
    const auto& live = registry.getMsgTextBarButtonInfoList();
    ASSERT_EQ(live.size(), 5u);

    EXPECT_EQ(registry.getExpandItemsForType(1)->imageName, "photo");
    EXPECT_EQ(registry.getExpandItemsForType(2)->pushVC.data(), screen);
    EXPECT_TRUE(registry.getExpandItemsForType(-5));
    EXPECT_EQ(registry.getExpandItemsForType(-5)->itemType, 0xFFFFFFFBu);
    EXPECT_FALSE(registry.hasExpandItemForType(7));

    // The first item of the type and its identical copy go; the different one stays.
    registry.removeExpandItemsForType(1);
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(registry.getExpandItemsForType(1)->imageName, "album");
    registry.removeExpandItemsForType(99);
    EXPECT_EQ(live.size(), 3u);

    // The registry keeps the item's screen alive after a container lets it go.
    toolkit::ViewController::release(screen);
    qttest::ScreenDriver::settle();
    EXPECT_TRUE(registry.getExpandItemsForType(2)->pushVC);

    registry.removeAllExpandItems();
    EXPECT_TRUE(live.empty());
}

// What the launch leaves in the shared registry once every cell class of the
// chat subsystems is known by name: 18 types with a cell, type 1 without.
TEST_F(ZarvoMessageManagerTest, StartUpRegistrationFillsTheSharedRegistry) {
    const std::vector<std::string> cells = {
        "SingleChatImageCell", "SingleChatVoiceCell", "ZarvoFileCell",       "SingleChatTimestampCell",
        "GroupTopicCell",      "LocationShareMsgCell", "CardShareMsgCell",   "ShareLocationChatCell",
        "ZarvoVideoMsgCell",   "ZarvoSourceCodeCell",  "BurnAfterReadMsgCell", "RedPackCell",
        "RedPackDescCell",     "AACollectionCell",     "AACollectionDescCell", "KX_ProductInfoCell",
        "ShockMsgCell"};
    for (const auto& name : cells) ClassCatalog::shared().add(makeClass(name, kBaseCell));
    ClassCatalog::shared().add(makeClass("SingleChatCell", kPlainCell));

    Zarvo::shareInstance().initConfiguration();
    const auto& shared = ZarvoMessageManager::shareInstance();
    EXPECT_EQ(asSet(shared.getSupportMsgTypeList()),
              (std::set<int32_t>{2, 3, 5, 6, 10, 16, 32, 64, 101, 128, 256, 512, 513, 1024, 1025, 4096, 8192, -1}));
    EXPECT_EQ(shared.getRegisterMsgCellClassForMessageType(kMessageTypeText), nullptr);
    EXPECT_EQ(shared.getRegisterMsgCellClassForMessageType(101), shared.getRegisterMsgCellClassForMessageType(-1));
    struct Case {
        int32_t type;
        std::optional<std::string> text;
    } cases[] = {{1, "[文本]"},    {16, "[位置分享]"}, {256, std::nullopt}, {512, "[红包]"},    {1024, "[红包]"},
                 {513, "[AA收款]"}, {1025, "[AA收款]"}, {-1, "[撤回消息]"},    {10, "[窗口抖动]"}, {-11, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(shared.getMsgShowTextForMessageType(c.type), c.text) << c.type;

    for (const auto& name : cells) ClassCatalog::shared().remove(name);
    ClassCatalog::shared().remove("SingleChatCell");
}

// The launch on a catalogue nobody entered cells in: every message cell of
// the table is described, so every type of the table is recorded; the real
// class entered later under a name replaces its descriptor.
TEST_F(ZarvoMessageManagerTest, EveryTypeOfTheTableIsRecordedBeforeItsCellExists) {
    Zarvo::shareInstance().initConfiguration();
    EXPECT_EQ(asSet(ZarvoMessageManager::shareInstance().getSupportMsgTypeList()),
              (std::set<int32_t>{2, 3, 5, 6, 10, 16, 32, 64, 101, 128, 256, 512, 513, 1024, 1025, 4096, 8192, -1}));
    auto& registry = ZarvoMessageManager::shareInstance();
    EXPECT_EQ(registry.getRegisterMsgCellClassForMessageType(kMessageTypeText), nullptr);
    const ClassPtr redPack = registry.getRegisterMsgCellClassForMessageType(kMessageTypeRedPacket);
    ASSERT_TRUE(redPack);
    EXPECT_EQ(redPack->name(), "RedPackCell");
    EXPECT_TRUE(redPack->isSubclassOf(ZarvoMessageManager::kBaseCellClassName));
    // Described only: nothing to make until the cell is built.
    EXPECT_FALSE(redPack->canMake());
    EXPECT_EQ(registry.getRegisterMsgCellForMessageType(kMessageTypeRedPacket), nullptr);
    EXPECT_EQ(ClassCatalog::shared().classNamed("RedPackCell"), redPack);

    // The real class, entered under the name, takes the descriptor's place;
    // one of another lineage under that name is refused and changes nothing.
    const ClassPtr base = ClassCatalog::shared().classNamed(ZarvoMessageManager::kBaseCellClassName);
    auto real = std::make_shared<ClassInfo>("RedPackCell", base, [] { return new QObject; });
    ClassCatalog::shared().add(std::make_shared<ClassInfo>("RedPackCell", nullptr, [] { return new QObject; }));
    EXPECT_EQ(registry.getRegisterMsgCellClassForMessageType(kMessageTypeRedPacket), redPack);
    ClassCatalog::shared().add(real);
    EXPECT_EQ(registry.getRegisterMsgCellClassForMessageType(kMessageTypeRedPacket), real);
    std::unique_ptr<QObject> cell(registry.getRegisterMsgCellForMessageType(kMessageTypeRedPacket));
    EXPECT_TRUE(cell);
    ClassCatalog::shared().add(redPack);
}

}  // namespace
