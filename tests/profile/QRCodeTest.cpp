// QR images (libqrencode) and reading them back (zxing-cpp): the card texts
// and their refusals, what a read text leads to, the card screen and its
// share sheet, the scanner reading a saved card picked in the photos library
// (the media layer's picker) and opening the right screen, and the photo
// browser's code action.
#include "ProfileTestSupport.h"

#include "profile/photo/PhotoBrowser.h"
#include "profile/qrcode/CodeCamera.h"
#include "profile/qrcode/MWCodeActivity.h"
#include "profile/qrcode/QRCodeGenerator.h"
#include "profile/qrcode/QRCodeReader.h"
#include "profile/qrcode/QRCodeViewDisplayController.h"
#include "profile/qrcode/QrTextDispatcher.h"
#include "profile/qrcode/ZCZBarViewController.h"
#include "profile/common/SavedPictures.h"

#include "media/pickers/photos/ZRPHImagePickerController.h"

#include "chat/ChatLayer.h"
#include "chat/single/ImChatVC.h"
#include "contacts/ZarvoContactsScreens.h"
#include "im/model/Message.h"

#include "base/NotificationCenter.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/seams/ContactsScreens.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/UIActivityViewController.h"
#include "app/web/ZarvoWebView.h"

#include "toolkit/alerts/AlertRecorder.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/Window.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <ostream>

namespace {

using profiletest::waitUntil;

// With the three-module quiet zone on each side, 29 modules become 35 across the image.
TEST(QRCodeGeneratorTest, ModulesSitInsideAThreeModuleQuietZone)
{
    // 47 bytes: version 3, 29 modules.
    const QString text = QStringLiteral("zarvo://group?id=product@conference.zarvo.local");
    ASSERT_EQ(QRCodeGenerator::symbolWidth(text), 29);
    // The size is truncated, not rounded: asking for 200.9 gives a 200-pixel square.
    const QImage image = QRCodeGenerator::qrImageForString(text, 200.9);
    ASSERT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(image.devicePixelRatio(), 1);
    const double module = 200.0 / 35;  // about 5.714
    // The quiet zone is clear; the finder's corner starts at about 17.14.
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 0);
    // int(3 × 5.714) + 1 = 18, just inside the top-left finder pattern, which must be black.
    EXPECT_EQ(image.pixelColor(static_cast<int>(3 * module) + 1, static_cast<int>(3 * module) + 1), QColor(Qt::black));
    // The rest of the division stays blank at the right and bottom.
    EXPECT_EQ(qAlpha(image.pixel(199, 199)), 0);
    EXPECT_EQ(QRCodeReader::read(image), text);

    // Empty text gives a null image rather than a symbol.
    EXPECT_TRUE(QRCodeGenerator::qrImageForString(QString(), 200).isNull());
}

// `type` is the card kind (0 user, 1 group, 2 robot in these cases); a `text` of nullopt means
// qrText refuses the id.
struct CardTextCase {
    const char* name;
    int type;
    const char* jid;
    std::optional<std::string> text;
};

// PrintTo lets gtest show a case by its name instead of dumping its bytes.
void PrintTo(const CardTextCase& c, std::ostream* os) { *os << c.name; }

class CardTexts : public ::testing::TestWithParam<CardTextCase> {};

TEST_P(CardTexts, EachKindWritesItsLinkAndIdsThatWouldChangeItAreRefused)
{
    EXPECT_EQ(QRCodeViewDisplayController::qrText(GetParam().type, GetParam().jid), GetParam().text);
}

// Ids holding "&" or "#" are refused because they would change the link's query or add a fragment;
// an unknown kind such as 5 is refused too, while an empty id still yields a link.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardTexts,
    ::testing::Values(CardTextCase{"User", 0, "alice", "zarvo://user?id=alice"},
                      CardTextCase{"GroupKeepsItsFullJid", 1, "product@conference.zarvo.local",
                                   "zarvo://group?id=product@conference.zarvo.local"},
                      CardTextCase{"Robot", 2, "helper", "zarvo://robot?id=helper&type=robot"},
                      CardTextCase{"EmptyIdStillMakesTheLink", 0, "", "zarvo://user?id="},
                      CardTextCase{"OtherKind", 5, "alice", std::nullopt},
                      CardTextCase{"AmpersandRefused", 2, "helper&type=user", std::nullopt},
                      CardTextCase{"HashRefused", 0, "alice#x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct DispatchCase {
    const char* name;
    const char* text;
    QrTextDispatcher::Kind kind;
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class ReadTexts : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(ReadTexts, AreClassifiedByTheApplicationsRules)
{
    EXPECT_EQ(QrTextDispatcher::classify(GetParam().text), GetParam().kind);
}

using Kind = QrTextDispatcher::Kind;
// Only the app's own scheme is matched in any case; "httpx" is not a web page, and "GroupId:"
// parses as a scheme of its own, while the space form and the "MuserId_" prefix are cards, and a
// bare prefix or digits are plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTexts,
    ::testing::Values(DispatchCase{"WebPage", "https://zarvo.example/page?a=1", Kind::WebPage},
                      DispatchCase{"PlainHttp", "http://zarvo.example", Kind::WebPage},
                      DispatchCase{"AppLink", "zarvo://user?id=bob", Kind::AppLink},
                      DispatchCase{"AppLinkAnyCase", "ZARVO://group?id=g@conference.x", Kind::AppLink},
                      DispatchCase{"OtherScheme", "tel:10086", Kind::OtherScheme},
                      DispatchCase{"FileScheme", "file:///etc/passwd", Kind::OtherScheme},
                      DispatchCase{"LooksLikeHttp", "httpx://evil.example", Kind::OtherScheme},
                      DispatchCase{"GroupIdWithColonFormsAUrl", "GroupId:g@conference.x", Kind::OtherScheme},
                      DispatchCase{"GroupIdForm", "GroupId g@conference.x", Kind::GroupCard},
                      DispatchCase{"MuserIdForm", "MuserId_bob", Kind::UserCard},
                      DispatchCase{"ProductNumber", "6901234567892", Kind::PlainText},
                      DispatchCase{"ShortPrefix", "GroupId", Kind::PlainText}),
    [](const auto& info) { return std::string(info.param.name); });

class QRCardTest : public profiletest::ProfileScreenTest {
protected:
    // The recorded URL opens are cleared so each test sees only its own.
    void SetUp() override
    {
        ProfileScreenTest::SetUp();
        signedInAs("alice");
        toolkit::UrlOpener::clear();
    }
    // The main tabs become the root first, so the card is pushed without animation above them.
    QRCodeViewDisplayController* pushCard(int type, const std::string& jid, const std::string& name)
    {
        showMainTabs();
        auto* card = new QRCodeViewDisplayController;
        card->setQRtype(type);
        card->setJid(jid);
        card->setName(name);
        navigation()->pushViewController(card, false);
        driver.settle();
        return card;
    }
};

TEST_F(QRCardTest, TheCardCarriesItsCodeAndReadsBack)
{
    QRCodeViewDisplayController* card = pushCard(QRCodeViewDisplayController::kGroup, "product@conference.localhost",
                                                 "产品讨论组");
    EXPECT_EQ(card->title(), QString::fromUtf8("群二维码名片"));
    EXPECT_EQ(card->nameLabel()->text(), QString::fromUtf8("产品讨论组"));
    EXPECT_EQ(card->tipLabel()->text(), QString::fromUtf8("扫一扫上面的二维码，加入本群"));
    const QRectF cardFrame = toolkit::frame(card->cardView());
    // The card is 80 narrower and 20 shorter than a 375-point square, and its code image is a
    // further 40 narrower than the card.
    EXPECT_EQ(cardFrame.size(), QSizeF(375 - 80, 375 - 20));
    EXPECT_EQ(card->qrImageView()->image().width(), 375 - 80 - 40);
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    qttest::ScreenDriver::savePng(window(), "profile_qr_card");
    // The picture that is shared reads back as the card's text.
    const QImage shared = card->convertViewToImage();
    EXPECT_EQ(shared.size(), cardFrame.size().toSize());
    EXPECT_EQ(QRCodeReader::read(shared), QStringLiteral("zarvo://group?id=product@conference.localhost"));
    // Leaving gives the bar back as it was (the me tab hides it).
    navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    // Hiding the bar before a second push checks that the card restores whatever state it found,
    // not just "shown".
    navigation()->setNavigationBarHidden(true);
    card = new QRCodeViewDisplayController;
    navigation()->pushViewController(card, false);
    driver.settle();
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(navigation()->isNavigationBarHidden());
}

// Sending my card to a friend from the me tab (where the bar is hidden):
// the picker opens the chat in place of the card, which must keep its bar,
// and the card reaches that chat as a picture.
TEST_F(QRCardTest, MyCardSentToAFriendReachesTheChatWhichKeepsItsBar)
{
    // Real contacts and chat screens are installed for this test; SeamsBack's destructor puts the
    // plain seams back even if an assertion returns early.
    ZarvoContactsScreens::install();
    ChatLayer::install();
    struct SeamsBack {
        ~SeamsBack()
        {
            ContactsScreens::install(std::make_unique<ContactsScreens>());
            ChatScreens::install(std::make_unique<ChatScreens>());
        }
    } seamsBack;
    showMainTabs();
    // Tab 3 is the me tab named in the comment above, which hides the bar.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 3);
    driver.settle();
    ASSERT_TRUE(navigation()->isNavigationBarHidden());
    auto* card = new QRCodeViewDisplayController;
    card->setQRtype(QRCodeViewDisplayController::kUser);
    card->setJid("alice");
    card->setName("Alice");
    navigation()->pushViewController(card, false);
    driver.settle();
    EXPECT_FALSE(navigation()->isNavigationBarHidden());

    // What the picker does with a chosen friend.
    const std::unique_ptr<ContactSelection> picker = ContactsScreens::shared().makeContactSelection();
    toolkit::ViewController* chat = ChatScreens::shared().makeChatVC("bob@localhost", "Bob");
    // Replaces the card with the chat on the stack, as the picker would, before the card's
    // callback runs.
    popToRootVCThenPush(navigation(), chat, false);
    card->contactSelectionViewControllerChatVC(*picker, chat);
    driver.advance(0.5);
    ASSERT_EQ(navigation()->topViewController(), chat);
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    EXPECT_TRUE(driver.isShown(driver.find<QWidget>("backButton")));
    auto* single = qobject_cast<ImChatVC*>(chat);
    ASSERT_NE(single, nullptr);
    // Waits for a message whose image data begins with the JPEG start-of-image bytes 0xFF 0xD8,
    // meaning the card arrived as a picture.
    ASSERT_TRUE(waitUntil([&] {
        for (const MessagePtr& m : single->messageList())
            if (m->imageData && m->imageData->size() > 2 && (*m->imageData)[0] == 0xFF && (*m->imageData)[1] == 0xD8)
                return true;
        return false;
    }));

    // Back on the me tab the bar is hidden again.
    navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(navigation()->isNavigationBarHidden());
}

TEST_F(QRCardTest, ARefusedIdShowsNoCode)
{
    // An id with "&" is refused for a robot card, so no code is drawn and the tip and title change
    // instead.
    QRCodeViewDisplayController* card = pushCard(QRCodeViewDisplayController::kRobot, "shop&type=user", "Shop");
    EXPECT_TRUE(card->qrImageView()->image().isNull());
    EXPECT_EQ(card->tipLabel()->text(), QString::fromUtf8("该号码无法生成二维码"));
    EXPECT_EQ(card->title(), QString::fromUtf8("Shop的二维码名片"));
    // A robot card without a stored account shows the default robot head.
    EXPECT_FALSE(card->findChild<toolkit::ImageView*>("qrHeadImageView")->image().isNull());
}

TEST_F(QRCardTest, ASavedCardReadByTheScannerOpensTheUserCard)
{
    QRCodeViewDisplayController* card = pushCard(QRCodeViewDisplayController::kUser, "bob", "Bob");
    card->onMoreClick();
    driver.settle();
    ASSERT_NE(card->shareSheet(), nullptr);
    EXPECT_EQ(driver.lastAlert()->buttons,
              (QStringList{QString::fromUtf8("发送给朋友"), QString::fromUtf8("保存图片"), QString::fromUtf8("取消")}));
    // Saving writes a PNG into the saved-pictures folder, which SetUp made the same as the photo
    // library folder.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("保存图片")));
    driver.settle();
    const QStringList saved = QDir(SavedPictures::folder()).entryList({"*.png"});
    ASSERT_EQ(saved.size(), 1);
    const QString png = QDir(SavedPictures::folder()).filePath(saved.front());
    EXPECT_EQ(QRCodeReader::read(QImage(png)), QStringLiteral("zarvo://user?id=bob"));
    navigation()->popViewControllerAnimated(false);
    driver.settle();

    // The explore tab's scanner, on a machine without a camera: a photo in
    // the photos library (where the card was saved) is the way in.
    std::optional<std::string> scanned;
    bool succeeded = false;
    int calls = 0;
    // The callback counts its calls and opens the text only on success, as the explore tab would.
    auto* scanner = new ZCZBarViewController([&](const std::optional<std::string>& text, bool success) {
        ++calls;
        scanned = text;
        succeeded = success;
        if (success && text) QrTextDispatcher::openScanned(*text);
    });
    // A factory returning null gives the scanner no camera; it is cleared right after presenting
    // so the empty factory reaches no other screen.
    CodeCamera::setFactory([](QRCodeReader::Kinds) { return std::unique_ptr<CodeCamera>(); });
    main_->presentViewController(scanner, true);
    driver.advance(0.5);
    CodeCamera::setFactory({});
    EXPECT_EQ(scanner->camera(), nullptr);
    // It says there is no camera, and stays.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("知道了")));
    EXPECT_TRUE(scanner->isScanLineTimerRunning());
    qttest::ScreenDriver::savePng(window(), "profile_code_scanner");
    ASSERT_TRUE(driver.tap("photoButton"));
    ZRPHImagePickerController* picker = presentedPicker(scanner);
    ASSERT_NE(picker, nullptr) << "the photos picker";
    EXPECT_EQ(picker->mediaTypes, std::vector<int>{1}) << "still images only";
    // The scan line's timer is stopped while the picker covers the scanner.
    EXPECT_FALSE(scanner->isScanLineTimerRunning());
    ASSERT_TRUE(pickInLibrary(picker, QFileInfo(png).fileName().toStdString(), "profile_code_scanner_picker"));
    // Two half-second advances: one for the picker to go, one for the scanner to dismiss and the
    // user card to be pushed.
    driver.advance(0.5);
    driver.advance(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(scanned, "zarvo://user?id=bob");
    // The scanner is gone; the user card stands right above the main tabs.
    EXPECT_EQ(main_->presentedViewController(), nullptr);
    auto* userCard = qobject_cast<PlaceholderScreen*>(navigation()->topViewController());
    ASSERT_NE(userCard, nullptr);
    EXPECT_EQ(userCard->kind(), "FYViewController");
    EXPECT_EQ(userCard->property("userId").toString(), "bob");
    // Two controllers: the main tabs and the user card, with no scanner left between them.
    EXPECT_EQ(navigation()->viewControllers().size(), 2);
}

TEST_F(QRCardTest, APictureWithoutACodeReturnsToScanningAndCancelAnswersOnce)
{
    showMainTabs();
    const std::string plain = libraryFolder() + "/plain.png";
    // A sample picture with no code in it, saved straight into the library.
    ASSERT_TRUE(profiletest::samplePicture(QColor(0x3C, 0xC9, 0x7C)).save(QString::fromStdString(plain)));
    int calls = 0;
    bool lastSuccess = true;
    auto* scanner = new ZCZBarViewController([&](const std::optional<std::string>& text, bool success) {
        ++calls;
        lastSuccess = success;
        EXPECT_FALSE(text.has_value());
    });
    CodeCamera::setFactory([](QRCodeReader::Kinds) { return std::unique_ptr<CodeCamera>(); });
    main_->presentViewController(scanner, true);
    driver.advance(0.5);
    CodeCamera::setFactory({});
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("知道了")));
    // A cancelled picker, then a picture without a code: scanning goes on.
    ASSERT_TRUE(driver.tap("photoButton"));
    driver.advance(0.5);
    ASSERT_TRUE(tapButtonIn(presentedPicker(scanner), QString::fromUtf8("取消")));
    driver.advance(0.5);
    EXPECT_EQ(scanner->presentedViewController(), nullptr);
    EXPECT_TRUE(scanner->isScanLineTimerRunning());
    ASSERT_TRUE(driver.tap("photoButton"));
    ASSERT_TRUE(pickInLibrary(presentedPicker(scanner), "plain.png"));
    driver.advance(0.5);
    EXPECT_EQ(scanner->presentedViewController(), nullptr) << "the picker is gone";
    // Neither the cancelled picker nor the picture without a code answers the callback.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(main_->presentedViewController(), scanner);
    EXPECT_TRUE(scanner->isScanLineTimerRunning());
    // The line moves again.
    const QRectF before = toolkit::frame(scanner->scanLine());
    // Three seconds of advanced time must move the scan line, proving the animation restarted.
    driver.advance(3);
    EXPECT_NE(toolkit::frame(scanner->scanLine()).y(), before.y());
    EXPECT_FALSE(scanner->myQRCodeButton()->isVisible());

    // Cancelling the scanner answers exactly once, with success false and no text.
    ASSERT_TRUE(driver.tap("cancelButton"));
    driver.advance(0.5);
    driver.advance(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(lastSuccess);
    EXPECT_EQ(main_->presentedViewController(), nullptr);
}

TEST_F(QRCardTest, ALinkOfAnotherSchemeIsShownNotOpened)
{
    showMainTabs();
    // A scheme other than web or the app's own is shown in an alert and never handed to the URL
    // opener.
    QrTextDispatcher::openScanned("tel:10086");
    driver.settle();
    ASSERT_NE(driver.lastAlert(), nullptr);
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("结果：tel:10086"));
    EXPECT_TRUE(toolkit::UrlOpener::opened().isEmpty());
    // A web link opens in the in-app web view on top of the navigation stack.
    QrTextDispatcher::openScanned("https://zarvo.example/a");
    driver.advance(0.5);
    EXPECT_NE(qobject_cast<ZarvoWebView*>(navigation()->topViewController()), nullptr);
}

// A camera of the test's own: what the scanner asks of the torch.
class FakeCamera : public CodeCamera {
public:
    explicit FakeCamera(bool torch) : torch_(torch) {}
    void start() override { running_ = true; }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    bool hasTorch() const override { return torch_; }
    bool isTorchOn() const override { return on_; }
    // `changes` counts every setTorchOn call, so two taps must give exactly two changes.
    void setTorchOn(bool on) override { on_ = on; ++changes; }
    int changes = 0;

private:
    bool torch_;
    bool running_ = false;
    bool on_ = false;
};

TEST_F(QRCardTest, TheTorchTogglesAndALiveCodeEndsTheScan)
{
    showMainTabs();
    FakeCamera* camera = nullptr;
    // The factory checks the code kinds the scanner asks for and keeps a raw pointer for the
    // checks while the unique_ptr is handed over.
    CodeCamera::setFactory([&camera](QRCodeReader::Kinds kinds) {
        EXPECT_EQ(kinds, QRCodeReader::Kinds::ProductCodes);
        auto made = std::make_unique<FakeCamera>(true);
        camera = made.get();
        return made;
    });
    std::optional<std::string> scanned;
    auto* scanner = new ZCZBarViewController([&](const std::optional<std::string>& text, bool) { scanned = text; });
    // The code type is set before presenting, so the camera is asked for product codes and the
    // title reads as the bar-code title.
    scanner->setCodeType(ZCZBarViewController::kBarCode);
    main_->presentViewController(scanner, true);
    driver.advance(0.5);
    CodeCamera::setFactory({});
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isRunning());
    EXPECT_EQ(driver.find<QLabel>("scanTitleLabel")->text(), QString::fromUtf8("条形码"));
    ASSERT_TRUE(driver.tap("flashButton"));
    EXPECT_TRUE(camera->isTorchOn());
    ASSERT_TRUE(driver.tap("flashButton"));
    EXPECT_FALSE(camera->isTorchOn());
    EXPECT_EQ(camera->changes, 2);

    // Emitting codeFound stands for a live read: the scanner hands over the text and dismisses
    // itself.
    emit camera->codeFound(QStringLiteral("6901234567892"));
    driver.advance(0.5);
    EXPECT_EQ(scanned, "6901234567892");
    EXPECT_EQ(main_->presentedViewController(), nullptr);
}

TEST(ScannerGeometry, TheRectangleOfInterestMapsTheScanWindowOntoTheSensor)
{
    // On the tall 375×667 screen f = 667 × 1080 / 1920 ≈ 375.19; y = ((f − 375) / 2 + 50) / f ≈
    // 0.1335, so x comes from the screen's height and y from its width.
    const QRectF tall = ZCZBarViewController::rectOfInterest(375, 667);
    const double f = 667 * 1080.0 / 1920;
    EXPECT_NEAR(tall.x(), 60 / 667.0, 1e-9);
    EXPECT_NEAR(tall.y(), ((f - 375) / 2 + 50) / f, 1e-9);
    EXPECT_NEAR(tall.width(), 200 / 667.0, 1e-9);
    EXPECT_NEAR(tall.height(), 275 / f, 1e-9);
    const QRectF wide = ZCZBarViewController::rectOfInterest(375, 500);
    // On the wide 375×500 screen g = 375 × 1920 / 1080 ≈ 666.67, and x = ((g − 500) / 2 + 60) / g
    // ≈ 0.215.
    const double g = 375 * 1920.0 / 1080;
    EXPECT_NEAR(wide.x(), ((g - 500) / 2 + 60) / g, 1e-9);
    EXPECT_NEAR(wide.y(), 50 / 375.0, 1e-9);
}

TEST_F(QRCardTest, ThePhotoBrowserOffersTheCodeActionOnlyForAPhotoWithACode)
{
    showMainTabs();
    const QImage code = QRCodeGenerator::qrImageForString(QStringLiteral("MuserId bob"), 240);
    // The generated code has a transparent quiet zone, so it is drawn onto an opaque white picture
    // as a photo would be.
    QImage flat(code.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, code);
    MWCodeActivity none;
    // A picture without a code must not offer the code action.
    EXPECT_FALSE(none.canPerformWithActivityItems({profiletest::samplePicture(Qt::gray)}));

    auto* browser = new PhotoBrowser({PhotoBrowser::Photo{{}, flat}});
    auto* nav = new ZarvoNavController(browser);
    window()->rootViewController()->presentViewController(nav, false);
    driver.settle();
    browser->showActions();
    driver.settle();
    // For a photo that holds a code, the code action is listed first.
    ASSERT_EQ(driver.lastAlert()->buttons.front(), QString::fromUtf8("二维码"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("二维码")));
    driver.advance(0.5);
    // Choosing it dismisses the browser and opens the user card for the id read from "MuserId
    // bob".
    EXPECT_EQ(window()->rootViewController()->presentedViewController(), nullptr);
    auto* userCard = qobject_cast<PlaceholderScreen*>(navigation()->topViewController());
    ASSERT_NE(userCard, nullptr);
    EXPECT_EQ(userCard->property("userId").toString(), "bob");
}

}  // namespace
