// The input bar's emoticon panel: one keyboard per displayed pack (shared
// between bars through the process's cache), the favourite-stickers page,
// the pack tabs, the add button and the send button.
#include "input/bar/IMTextBar.h"
#include "input/bar/IMTextBarRelay.h"

#include "app/navigation/ZarvoNavController.h"
#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageUtility.h"
#include "general/platform/LocalizedStrings.h"
#include "input/emoticons/EmotionPageCache.h"
#include "input/emoticons/MyCollectionFaceView.h"
#include "input/emoticons/MyEmotionsViewController.h"
#include "input/emoticons/ZBMessageManagerFaceView.h"
#include "input/emotion/EmotionManager.h"
#include "input/services/InputServices.h"
#include "input/stickers/CollectionFaceManager.h"
#include "input/widgets/PagingScrollView.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"

#include <algorithm>

namespace {

// Side of every square tab and of the add button, and the height of the bottom row. Tab x
// positions are multiples of it: the favourites tab sits at 0, the first pack tab at 38.5 and the
// second at 77.
constexpr double kTab = 38.5;
// Height shared by every pack keyboard and the favourites page; all of them occupy the same
// rectangle at the top of the panel.
constexpr double kPageHeight = 181.5;
// The bottom row starts at 226 - 38.5 = 187.5, which leaves a 6-point gap under the 181.5-high
// pages.
constexpr double kPanelHeight = 226;
// A tab's tag is this base plus the pack's index in the store's list. A click subtracts the base
// to get that index back; a pack that is not in the list would get 9999.
constexpr int kTabTagBase = 10000;

// Builds a one-pixel image of the colour, which is used as a button's background for one state.
QImage solidImage(const QColor& colour)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Whether a shared page was last hidden, kept with the view across bars
// (a view taken into another parent is hidden until shown again).
constexpr const char* kPageHiddenProperty = "emotionPageHidden";

// Stores the hidden state on the view and also applies it. buildEmotionPanel can then restore the
// state after reparenting, which hides the view.
void setPageHidden(QWidget* page, bool hidden)
{
    page->setProperty(kPageHiddenProperty, hidden);
    page->setHidden(hidden);
}

// A keyboard for a pack, built while the pack is the store's current one.
QWidget* makePackKeyboard(EmotionManager& store, const std::string& pkId, double width)
{
    // Changes the store's current pack as a side effect. Both callers save the previous current id
    // before building and restore it afterwards.
    store.setCurrentPackageId(pkId);
    auto* keyboard = new ZBMessageManagerFaceView(QRectF(0, 0, width, kPageHeight));
    keyboard->setObjectName(QStringLiteral("keyboard_") + QString::fromStdString(pkId));
    keyboard->setPackageId(pkId);
    return keyboard;
}

// Lays out the page and marks it hidden. Until a tab is chosen, the pack keyboards under it are
// what the panel shows.
QWidget* makeFavouritesPage(double width)
{
    auto* page = new MyCollectionFaceView(QRectF(0, 0, width, kPageHeight));
    page->setObjectName("collectionFaceView");
    page->layoutPages();
    setPageHidden(page, true);
    return page;
}

// Returns the position of id by a linear scan, or -1 when it is absent.
int indexOf(const std::vector<std::string>& list, const std::string& id)
{
    auto it = std::find(list.begin(), list.end(), id);
    return it == list.end() ? -1 : int(it - list.begin());
}

}  // namespace

// Reads the pack ids on the global queue and builds the widgets on the main queue, where Qt
// widgets have to be created. Ids that already have a cached view are skipped, so a second call
// builds nothing new. The store's current pack is saved before the builds and restored after them,
// and then the finish notification is posted.
void IMTextBar::preloadEmotions()
{
    auto queue = base::GlobalQueue::shared();
    queue->async([] {
        EmotionPageCache::ensureCreated();
        EmotionManager& store = InputServices::emotions();
        const std::string current = store.currentPackageId();
        const std::vector<std::string> packs = store.getEmotionPackageIdList();
        base::MainQueue::shared()->async([current, packs] {
            EmotionManager& store = InputServices::emotions();
            const double width = toolkit::Screen::bounds().width();
            for (const std::string& id : packs) {
                // A view built earlier, here or by another bar's panel, is reused as it is.
                if (EmotionPageCache::view(id)) continue;
                QWidget* view = id == EmotionManager::kCollectionPackId ? makeFavouritesPage(width)
                                                                        : makePackKeyboard(store, id, width);
                EmotionPageCache::store(id, view);
            }
            // Undoes the current-pack changes that makePackKeyboard made for each built keyboard.
            store.setCurrentPackageId(current);
            base::NotificationCenter::defaultCenter().post(kPerloadEmotionsFinishNotification);
        });
    });
}

// Builds a hidden container holding the add button, the tab strip, one page per pack and the send
// button. Cached pages are reused and new ones are added to the cache. A QWidget has one parent,
// so adopting a cached page takes it out of any other bar's container.
void IMTextBar::buildEmotionPanel()
{
    // One relay serves all of this bar's panels and screens, and it is created on first need.
    if (!relay_) relay_ = std::make_shared<Relay>(this);
    EmotionPageCache::ensureCreated();
    EmotionManager& store = InputServices::emotions();
    const double W = width();
    emotionContainer_ = new QWidget(this);
    emotionContainer_->setObjectName("emotionContainer");
    toolkit::setBackgroundColor(emotionContainer_, UIColorUtility::colorWithHex(0xEBECEF, 1));
    // Starts at y 40; emotionContainer() may move the panel below the text view.
    toolkit::setFrame(emotionContainer_, 0, 40, W, kPanelHeight);
    const std::string current = store.currentPackageId();
    const std::vector<std::string> packs = store.getEmotionPackageIdList();
    const double rowY = kPanelHeight - kTab;

    auto* add = new StateButton(emotionContainer_);
    add->setObjectName("addEmotionButton");
    add->setFillColor(Qt::white);
    add->setImage(toolkit::ImageBundle::shared().image(QStringLiteral("Card_AddIcon.png")));
    toolkit::setFrame(add, 0, rowY, kTab, kTab);
    connect(add, &StateButton::clicked, this, [this] { addEmoBtnHandle(); });
    emotionTabs_ = new PagingScrollView(emotionContainer_);
    emotionTabs_->setObjectName("emotionTabs");
    toolkit::setBackgroundColor(emotionTabs_, Qt::white);
    // The width leaves the screen's last 100 points for the send button, which is placed at W -
    // 100.
    toolkit::setFrame(emotionTabs_, kTab, rowY, toolkit::Screen::bounds().width() - 100, kTab);
    // Gives room for the favourites tab at 0 and one slot for each listed pack after it.
    emotionTabs_->setContentSize(QSizeF((packs.size() + 1) * kTab, kTab));

    // The tag comes from the pack's index in the full list, favourites included, not from the
    // tab's x position. The click handler therefore passes back the same list index that
    // segmentBtnDidClickedAtIndex reads.
    auto makeTab = [this, &packs](const std::string& id, double x, const QImage& image, bool selected) {
        auto* tab = new StateButton(emotionTabs_->contentView());
        const int tag = kTabTagBase + indexOf(packs, id);
        tab->setObjectName(QStringLiteral("emotionTab%1").arg(tag));
        tab->setProperty("tag", tag);
        toolkit::setFrame(tab, x, 0, kTab, kTab);
        tab->setImage(image);
        tab->setBackgroundImage(solidImage(Qt::white), StateButton::Normal);
        // The same grey as the container marks both the pressed tab and the selected tab.
        const QImage shade = solidImage(UIColorUtility::colorWithHex(0xEBECEF, 1));
        tab->setBackgroundImage(shade, StateButton::Highlighted);
        tab->setBackgroundImage(shade, StateButton::Selected);
        tab->setSelected(selected);
        connect(tab, &StateButton::clicked, this, [this, tag] { segmentBtnDidClickedAtIndex(tag - kTabTagBase); });
        tab->show();
    };

    // Counts only non-favourites packs, so the first of them lands at x 38.5. For the list
    // [favourites, a, b], tab a sits at 38.5 and tab b at 77, while favourites takes 0.
    int k = 0;
    for (const std::string& id : packs) {
        if (id == EmotionManager::kCollectionPackId) continue;
        ++k;
        QWidget* view = EmotionPageCache::view(id);
        if (view) {
            // Detaches a cached view from whatever holds it before this bar adopts it.
            view->setParent(nullptr);
        } else {
            view = makePackKeyboard(store, id, W);
            EmotionPageCache::store(id, view);
        }
        // Only pack keyboards take a delegate. removeEmotionPanel clears it again before the view
        // can pass to another bar.
        if (auto* keyboard = qobject_cast<ZBMessageManagerFaceView*>(view)) keyboard->setDelegate(relay_.get());
        view->setParent(emotionContainer_);
        toolkit::setFrame(view, 0, 0, W, kPageHeight);
        // The first keyboard is raised and every later one is stacked directly under it, so the
        // first listed pack stays on top of the keyboards.
        if (!topEmotionPage_) {
            topEmotionPage_ = view;
            view->raise();
        } else {
            view->stackUnder(topEmotionPage_);
        }
        // Reparenting hid the view; this restores the state last recorded by setPageHidden, and a
        // view with no recorded state is shown.
        view->setHidden(view->property(kPageHiddenProperty).toBool());
        emotionPages_[id] = view;
        const auto cover = store.getEmotionPackageCoverImagePathForPackageId(id);
        makeTab(id, k * kTab, store.getEmotionThumbIconWithImageStr(cover, QSizeF(kTab, kTab)), id == current);
    }
    // Favourites are handled after the loop so that the page can be raised above every keyboard.
    QWidget* favourites = EmotionPageCache::view(EmotionManager::kCollectionPackId);
    if (favourites) {
        favourites->setParent(nullptr);
    } else {
        favourites = makeFavouritesPage(W);
        EmotionPageCache::store(EmotionManager::kCollectionPackId, favourites);
    }
    favourites->setParent(emotionContainer_);
    toolkit::setFrame(favourites, 0, 0, W, kPageHeight);
    favourites->setHidden(favourites->property(kPageHiddenProperty).toBool());
    favourites->raise();
    emotionPages_[EmotionManager::kCollectionPackId] = favourites;
    makeTab(EmotionManager::kCollectionPackId, 0, toolkit::ImageBundle::shared().image(QStringLiteral("braceletLiked.png")),
            current == EmotionManager::kCollectionPackId);
    // Undoes the current-pack changes made by makePackKeyboard for packs that were not cached.
    store.setCurrentPackageId(current);

    auto* send = new StateButton(emotionContainer_);
    send->setObjectName("emotionSendButton");
    toolkit::setFrame(send, W - 100, rowY, 100, kTab);
    send->setTitleFont(toolkit::Fonts::fontWithName("HelveticaNeue", 16));
    send->setTitle(QString::fromStdString(LocalizedStrings::text("common_send")));
    send->setTitleColor(UIColorUtility::spectralColorWhiteColor(), StateButton::Normal);
    send->setTitleColor(UIColorUtility::spectralColorGrayDarkColor(), StateButton::Selected);
    send->setBackgroundImage(solidImage(UIColorUtility::spectralColorBlueColor()), StateButton::Normal);
    send->setBackgroundImage(solidImage(UIColorUtility::spectralColorDarkBlueColor()), StateButton::Selected);
    send->setBackgroundImage(solidImage(UIColorUtility::spectralColorDarkBlueColor()), StateButton::Highlighted);
    connect(send, &StateButton::clicked, this, [this] { SendTheContent(); });
    // Stays hidden until showEmotionPanel is called.
    emotionContainer_->hide();
}

QWidget* IMTextBar::emotionContainer()
{
    // Returns null while hasEomtion_ is false or there is no text view. Once the panel is built,
    // later calls return it unchanged and do not move it.
    if (emotionContainer_ || !hasEomtion_ || !textView_) return emotionContainer_;
    buildEmotionPanel();
    // Below the text view, where the panel stands once the text has grown.
    const QRectF text = toolkit::frame(textView_);
    // A text view bottom of 37 matches the built y of 40, so the panel keeps its 226 height. A
    // bottom of 60 moves the panel to y 63 with height 220.
    if (text.bottom() + 3 != toolkit::frame(emotionContainer_).y())
        toolkit::setFrame(emotionContainer_, 0, text.bottom() + 3, width(), 220);
    return emotionContainer_;
}

void IMTextBar::showEmotionPanel()
{
    // Builds the panel on first use, and does nothing when building is not possible.
    if (!emotionContainer()) return;
    emotionContainer_->show();
    emotionContainer_->raise();
}

void IMTextBar::segmentBtnDidClickedAtIndex(int index)
{
    EmotionManager& store = InputServices::emotions();
    const std::vector<std::string> packs = store.getEmotionPackageIdList();
    // The index points into the store's current list, and any index outside it is ignored.
    if (index < 0 || size_t(index) >= packs.size()) return;
    const std::string chosen = packs[size_t(index)];
    if (chosen == EmotionManager::kCollectionPackId) InputServices::stickers().checkForUploadLocalCollectionFace();
    for (auto& [id, page] : emotionPages_) {
        if (!page) continue;
        // Exactly one of the bar's pages is shown and its tab selected; every other page is hidden
        // and its tab deselected.
        const bool shown = id == chosen;
        // Which page is seen travels with the shared views to the next bar.
        setPageHidden(page, !shown);
        const int tag = kTabTagBase + indexOf(packs, id);
        // Looks the tab up by the same name makeTab built from the list index.
        if (auto* tab = emotionContainer_->findChild<StateButton*>(QStringLiteral("emotionTab%1").arg(tag))) {
            tab->setSelected(shown);
        }
    }
    // Recorded last, after the pages and tabs have been switched.
    store.setCurrentPackageId(chosen);
}

void IMTextBar::removeEmotionPanel()
{
    // The shared views leave before the container goes.
    for (auto& [id, page] : emotionPages_) {
        // Clears the delegates so that a shared keyboard never calls into this bar after it has
        // left. Cached pages are detached, so deleting the container removes only the widgets that
        // belong to this bar.
        if (!page) continue;
        if (auto* keyboard = qobject_cast<ZBMessageManagerFaceView*>(page.data())) keyboard->setDelegate(nullptr);
        if (EmotionPageCache::contains(page)) page->setParent(nullptr);
    }
    emotionPages_.clear();
    // Reset so that the next build raises a fresh top keyboard.
    topEmotionPage_ = nullptr;
    emotionTabs_ = nullptr;
    delete emotionContainer_;
    emotionContainer_ = nullptr;
}

void IMTextBar::emotionListUpdate()
{
    // Does nothing until the panel has been built.
    if (!emotionContainer_) return;
    // Whether the panel is open, not whether it is seen now: a screen
    // presented over the chat (the pack store itself) hides it from view.
    const bool visible = !emotionContainer_->isHidden();
    const QRectF frame = toolkit::frame(emotionContainer_);
    // The rebuild reads the pack list again and adds tabs and pages for any new packs.
    removeEmotionPanel();
    buildEmotionPanel();
    // Keeps the old frame instead of the build's default position at y 40.
    toolkit::setFrame(emotionContainer_, frame);
    if (visible) showEmotionPanel();
    // Always ends on the pack at list index 1, whichever pack was shown before.
    segmentBtnDidClickedAtIndex(1);
}

void IMTextBar::addEmoBtnHandle()
{
    toolkit::ViewController* host = hostViewController();
    // Without a hosting screen the button does nothing.
    if (!host) return;
    auto* screen = new MyEmotionsViewController;
    host->presentViewController(new ZarvoNavController(screen), true);
}
