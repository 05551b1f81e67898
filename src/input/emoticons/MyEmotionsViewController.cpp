/*
 * Lists the packs of the emotion store's catalogue as MyEmotionsCell rows and keeps each row's
 * button in step with the installed list. viewDidLoad builds the table with this screen as data
 * source and delegate. It also fetches the catalogue on a background queue and hands it to
 * catalogueArrived on the main queue; until then the table is empty. Store update notifications
 * hide every visible row's overlay and reload the named pack's row, whose state
 * cellForRowAtIndexPath recomputes.
 */
#include "input/emoticons/MyEmotionsViewController.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "general/categories/UIColorUtility.h"
#include "input/emoticons/MyEmotionsCell.h"
#include "input/emotion/EmotionManager.h"
#include "input/services/InputServices.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include <QPointer>

#include <algorithm>

namespace {

// A missing or non-string field gives an empty string, so rows with absent fields show blanks.
std::string entryText(const base::Value& entry, const char* key)
{
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

MyEmotionsViewController::MyEmotionsViewController(QWidget* parent) : ZarvoViewController(parent) {}

MyEmotionsViewController::~MyEmotionsViewController()
{
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void MyEmotionsViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(QStringLiteral("我的表情"));
    // The 90 by 44 container holds a 40 by 44 close button aligned to the left.
    auto* container = new QWidget;
    container->resize(90, 44);
    auto* close = new StateButton(container);
    close->setObjectName("closeButton");
    close->setTitle(QStringLiteral("关闭"));
    close->setTitleFont(toolkit::Fonts::systemFont(16));
    close->setTitleColor(UIColorUtility::zarvoIconSelectColor());
    close->setTitleAlignment(StateButton::Align::Left);
    toolkit::setFrame(close, 0, 0, 40, 44);
    connect(close, &StateButton::clicked, this, [this] { quitItemHandle(); });
    navigationItem()->setLeftBarButtonItem(new toolkit::BarButtonItem(container));

    mainTableView_ = new toolkit::TableView(view());
    mainTableView_->setObjectName("mainTableView");
    mainTableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(mainTableView_, Qt::white);
    mainTableView_->setDataSource(this);
    mainTableView_->setDelegate(this);

    // The catalogue held by the store, or fetched off the main thread.
    QPointer<MyEmotionsViewController> self(this);
    // getHttpEmotions runs on the global queue, and the table is touched only back on the main
    // queue. There the guard drops the result if the screen is gone.
    base::GlobalQueue::shared()->async([self] {
        const base::Value catalogue = InputServices::emotions().getHttpEmotions();
        base::MainQueue::shared()->async([self, catalogue] {
            if (self) self->catalogueArrived(catalogue);
        });
    });
    base::NotificationCenter::defaultCenter().addObserver(
        EmotionManager::kEmotionListUpdateNotification,
        [self](const base::Notification& note) {
            if (self) self->emotionListUpdate(note.object);
        },
        this, base::MainQueue::shared());
    layoutSubviews();
}

void MyEmotionsViewController::catalogueArrived(const base::Value& catalogue)
{
    // Anything but an array becomes an empty catalogue, so row counts and indexing work on an
    // array.
    dataSource_ = catalogue.is_array() ? catalogue : base::Value::array();
    mainTableView_->reloadData();
}

void MyEmotionsViewController::layoutSubviews()
{
    // The guard covers layout passes that run before viewDidLoad has made the table.
    if (mainTableView_) mainTableView_->setGeometry(0, 0, width(), height());
}

void MyEmotionsViewController::quitItemHandle()
{
    dismissViewControllerAnimated(true);
}

int MyEmotionsViewController::numberOfRowsInSection(toolkit::TableView&, int)
{
    return int(dataSource_.size());
}

double MyEmotionsViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&)
{
    return 90;
}

toolkit::TableViewCell* MyEmotionsViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                         const toolkit::IndexPath& indexPath)
{
    auto* cell = static_cast<MyEmotionsCell*>(tableView.dequeueReusableCellWithIdentifier("cell"));
    if (!cell) {
        // Only new cells get the screen for their overlay; a dequeued cell keeps the one it
        // already has.
        cell = new MyEmotionsCell("cell");
        toolkit::setBackgroundColor(cell, Qt::transparent);
        cell->setSuperVC(this);
    }
    // Every field is set again because a dequeued cell still holds the previous pack's values.
    const base::Value& entry = dataSource_[size_t(indexPath.row)];
    const std::string pkId = entryText(entry, "pkgid");
    cell->setObjectName(QStringLiteral("pack_") + QString::fromStdString(pkId));
    cell->setEmotionImageStr(entryText(entry, "thumb"));
    cell->setEmotionPkId(pkId);
    cell->setEmotionLoadUrl(entryText(entry, "file"));
    cell->setTitle(entryText(entry, "name"));
    cell->setDesc(entryText(entry, "desc"));
    const auto displayed = InputServices::emotions().getEmotionPackageIdList();
    const bool installed = std::find(displayed.begin(), displayed.end(), pkId) != displayed.end();
    // A pack in the store's installed list offers removal and any other offers download; kUpdate
    // is never chosen here.
    cell->setEmotionState(installed ? MyEmotionsCell::kRemove : MyEmotionsCell::kDownload);
    return cell;
}

void MyEmotionsViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView,
                                                       const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
}

void MyEmotionsViewController::emotionListUpdate(const base::Value& pkId)
{
    if (!mainTableView_) return;
    for (toolkit::TableViewCell* cell : mainTableView_->visibleCells()) {
        // Overlays hide on every visible row, whichever pack the notification names, and even when
        // it names none.
        if (auto* row = qobject_cast<MyEmotionsCell*>(cell)) row->hideProgressHUD();
    }
    if (!pkId.is_string()) return;
    for (size_t i = 0; i < dataSource_.size(); ++i) {
        if (entryText(dataSource_[i], "pkgid") == pkId.get<std::string>()) {
            // Reloading the first row with that pkgid runs cellForRowAtIndexPath again, which
            // resets its state from the installed list.
            mainTableView_->reloadRowsAtIndexPaths({toolkit::IndexPath{0, int(i)}});
            break;
        }
    }
}
