#include "EventCounter.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/screens/ViewController.h"

#include <QLabel>
#include <QScrollBar>

#include <cmath>
#include <functional>
#include <map>
#include <set>

using toolkit::IndexPath;
using toolkit::TableView;
using toolkit::TableViewCell;
using toolkittest::EventCounter;

namespace {

// Rows of two kinds (two reuse identifiers) with heights the source keeps, as
// a chat keeps its laid-out messages; counts what the table asks.
class Rows : public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
public:
    explicit Rows(int count) {
        for (int i = 0; i < count; ++i) add(i);
    }
    void add(int id) { ids.push_back(id); }
    static double heightOf(int id) { return 30 + (id % 5) * 10; }

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(ids.size()); }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        const int id = ids[p.row];
        const QString identifier = id % 2 ? "odd" : "even";
        TableViewCell* cell = table.dequeueReusableCellWithIdentifier(identifier);
        if (!cell) {
            cell = new TableViewCell(identifier);
            ++made;
        }
        EXPECT_EQ(cell->reuseIdentifier(), identifier);
        cell->textLabel()->setText(QStringLiteral("消息 %1").arg(id));
        cell->setProperty("id", id);
        return cell;
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        return heightOf(ids[p.row]);
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p.row); }

    std::vector<int> ids;
    int made = 0;
    std::vector<int> selected;
};

class TableViewTest : public qttest::ScreenTest {
protected:
    void show(Rows& rows) {
        auto* window = makeWindow();
        screen = new toolkit::ViewController;
        window->setRootViewController(screen);
        table = new TableView(screen);
        table->setGeometry(0, 64, 375, 603);
        table->show();
        driver.settle();
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->reloadData();
        driver.settle();
    }
    // Screen y of the row showing message `id`, from the widgets themselves.
    int screenYOf(int id) {
        for (auto* cell : table->visibleCells())
            if (cell->property("id").toInt() == id && cell->isVisible()) return cell->y();
        ADD_FAILURE() << "message " << id << " is not on screen";
        return -1;
    }
    std::set<int> shownIds() {
        std::set<int> out;
        for (auto* cell : table->viewport()->findChildren<TableViewCell*>())
            if (cell->isVisible()) out.insert(cell->property("id").toInt());
        return out;
    }
    size_t cellWidgets() { return table->viewport()->findChildren<TableViewCell*>().size(); }

    toolkit::ViewController* screen = nullptr;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, HundredThousandRowsMakeOnlyTheVisibleCellsAndScrollingReusesThem) {
    Rows rows(100000);
    show(rows);
    EXPECT_EQ(table->takeHeightRequests(), 100000u);  // each height once, at load
    const size_t visible = table->visibleCells().size();
    EXPECT_GE(visible, 603u / 70u);
    EXPECT_LE(visible, 603u / 30u + 2);
    EXPECT_EQ(static_cast<size_t>(rows.made), visible);

    // Scroll through a few thousand rows, a screen at a time and row by row.
    for (int step = 0; step < 300; ++step)
        table->setContentOffset(QPointF(0, table->contentOffset().y() + (step % 3 == 0 ? 603 : 37)));
    table->scrollToRowAtIndexPath({0, 99999}, TableView::ScrollPosition::Bottom, false);
    table->scrollToRowAtIndexPath({0, 50000}, TableView::ScrollPosition::Middle, false);
    driver.settle();

    EXPECT_EQ(table->takeHeightRequests(), 0u) << "scrolling must not ask heights again";
    const size_t perIdentifier = TableView::kSparePerIdentifier;
    EXPECT_LE(cellWidgets(), table->visibleCells().size() + 2 * perIdentifier);
    EXPECT_LE(static_cast<size_t>(rows.made), visible + 2 * perIdentifier + 2);
    EXPECT_TRUE(shownIds().count(50000));
}

// Counts the cells the table asks for.
class AskedRows : public Rows {
public:
    using Rows::Rows;
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        ++asked;
        return Rows::cellForRowAtIndexPath(table, p);
    }
    int asked = 0;
};

// Rows that note the table width they are made for, as a screen's cells and
// headers lay themselves out for it.
class WidthNotingRows : public Rows {
public:
    using Rows::Rows;
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        widths.insert(table.viewport()->width());
        return Rows::cellForRowAtIndexPath(table, p);
    }
    std::set<int> widths;
};

TEST_F(TableViewTest, RowsLoadedWhileTheTableIsHiddenAreMadeForItsSize) {
    // A screen not shown yet sizes its table and loads it; the table shows
    // later (a tab in the back, a screen about to be pushed).
    auto* window = makeWindow();
    screen = new toolkit::ViewController;
    window->setRootViewController(screen);
    auto* hidden = new QWidget(screen);
    hidden->hide();
    WidthNotingRows rows(40);
    table = new TableView(hidden);
    table->setGeometry(0, 0, 375, 603);
    table->setDataSource(&rows);
    table->reloadData();
    EXPECT_EQ(rows.widths, std::set<int>{375});
    EXPECT_GE(rows.made, 10) << "the rows that fill the table's height";

    hidden->setGeometry(0, 64, 375, 603);
    hidden->show();
    driver.settle();
    EXPECT_EQ(rows.widths, std::set<int>{375});
    for (auto* cell : table->visibleCells()) EXPECT_EQ(cell->width(), 375);
    size_t filling = 0;
    for (double y = 0; y < 603; ++filling) y += Rows::heightOf(static_cast<int>(filling));
    EXPECT_GE(shownIds().size(), filling) << "every row down to the bottom shows";
}

TEST_F(TableViewTest, AReloadLandingOnARowMakesOnlyTheCellsShownThere) {
    AskedRows rows(1000);
    show(rows);
    ASSERT_TRUE(shownIds().count(0));
    rows.asked = 0;
    table->reloadDataShowingRow({0, 999}, TableView::ScrollPosition::Bottom);
    driver.settle();

    const QRectF last = table->rectForRowAtIndexPath({0, 999});
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), last.bottom() - table->viewport()->height());
    EXPECT_EQ(screenYOf(999) + Rows::heightOf(999), table->viewport()->height());
    EXPECT_FALSE(shownIds().count(0));
    // The rows of the old offset were not made again on the way.
    EXPECT_EQ(static_cast<size_t>(rows.asked), table->visibleCells().size());

    // A row the source no longer has: a plain reload at the kept offset.
    rows.ids.resize(3);
    table->reloadDataShowingRow({0, 500}, TableView::ScrollPosition::Bottom);
    driver.settle();
    EXPECT_EQ(table->contentOffset().y(), 0);
    EXPECT_EQ(shownIds(), (std::set<int>{0, 1, 2}));
}

TEST_F(TableViewTest, AReloadLandingAtTheEndShowsTheFooterBelowTheLastRow) {
    AskedRows rows(1000);
    show(rows);
    auto* footer = new QWidget;
    footer->resize(320, 10);
    table->setTableFooterView(footer);
    rows.asked = 0;
    table->reloadDataShowingEnd();
    driver.settle();

    EXPECT_DOUBLE_EQ(table->contentOffset().y(), table->contentSize().height() - table->viewport()->height());
    EXPECT_EQ(screenYOf(999) + Rows::heightOf(999), table->viewport()->height() - 10);
    EXPECT_FALSE(shownIds().count(0));
    EXPECT_EQ(static_cast<size_t>(rows.asked), table->visibleCells().size());

    // Content shorter than the table: it stays at the top.
    rows.ids.resize(3);
    table->reloadDataShowingEnd();
    driver.settle();
    EXPECT_EQ(table->contentOffset().y(), 0);
    EXPECT_EQ(shownIds(), (std::set<int>{0, 1, 2}));
}

TEST_F(TableViewTest, AReloadShowsTheNewRowsInTheCellsAlreadyShown) {
    Rows rows(1000);
    show(rows);
    const std::set<int> before = shownIds();
    const size_t widgets = cellWidgets();
    EventCounter counter(QEvent::Hide);
    for (auto* cell : table->viewport()->findChildren<TableViewCell*>()) cell->installEventFilter(&counter);
    // Other messages of the same kinds and heights in every row.
    for (int& id : rows.ids) id += 10;
    table->reloadData();
    driver.settle();
    std::set<int> expected;
    for (int id : before) expected.insert(id + 10);
    EXPECT_EQ(shownIds(), expected);
    EXPECT_EQ(counter.count, 0) << "no cell was hidden to be shown again";
    EXPECT_EQ(cellWidgets(), widgets);
    // Fewer rows: the cells not needed any more are hidden.
    rows.ids.resize(2);
    table->reloadData();
    driver.settle();
    EXPECT_EQ(shownIds(), (std::set<int>{10, 11}));
}

TEST_F(TableViewTest, CellsAReloadShowsLeaveNoDeferredUpdateBehindTheComingPaint) {
    Rows rows(40);
    show(rows);
    const std::vector<int> all = rows.ids;
    // Qt defers the update of a widget it shows. When the window's paint is
    // queued already (a screen just pushed, its rows come in ahead of the
    // paint), a deferred update comes round after that paint and paints the
    // rows a second time. Nothing of the rows may be left deferred.
    const std::vector<std::pair<const char*, std::function<void()>>> reloads = {
        {"reloadData", [this] { table->reloadData(); }},
        {"reloadDataShowingEnd", [this] { table->reloadDataShowingEnd(); }},
        {"reloadDataShowingRow", [this] { table->reloadDataShowingRow({0, 20}, TableView::ScrollPosition::Top); }},
    };
    for (const auto& [name, reload] : reloads) {
        SCOPED_TRACE(name);
        // The cells go back to the pool, hidden; the reload shows them again.
        rows.ids.clear();
        table->reloadData();
        driver.settle();
        rows.ids = all;
        reload();
        ASSERT_FALSE(shownIds().empty());
        // The updates Qt deferred to a posted event.
        EventCounter deferred(QEvent::UpdateLater);
        qApp->installEventFilter(&deferred);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        qApp->removeEventFilter(&deferred);
        EXPECT_EQ(deferred.count, 0);
    }
}

TEST_F(TableViewTest, CellsStockedAheadAreTakenByTheFirstLoadAndKeptThroughLayouts) {
    // A screen made ahead: its table, not yet given rows, gets cells of both
    // kinds, more than a pool usually keeps.
    auto* window = makeWindow();
    screen = new toolkit::ViewController;
    window->setRootViewController(screen);
    table = new TableView(screen);
    const int stockedPerKind = TableView::kSparePerIdentifier + 4;
    std::set<TableViewCell*> stocked;
    for (const char* identifier : {"even", "odd"})
        for (int i = 0; i < stockedPerKind; ++i) {
            auto* cell = new TableViewCell(identifier);
            table->stockReusableCell(cell);
            stocked.insert(cell);
        }
    EXPECT_TRUE(table->visibleCells().empty());
    for (auto* cell : stocked) EXPECT_FALSE(cell->isVisibleTo(table)) << "a stocked cell is not shown";
    // Layouts without rows (the screen placed and shown) keep the whole stock.
    table->setGeometry(0, 64, 375, 603);
    table->show();
    driver.settle();
    EXPECT_EQ(cellWidgets(), stocked.size());

    Rows rows(1000);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    driver.settle();
    // The first page's cells are the stocked ones; nothing else was built.
    const auto shown = table->visibleCells();
    ASSERT_FALSE(shown.empty());
    ASSERT_LE(shown.size(), stocked.size());
    EXPECT_EQ(rows.made, 0);
    for (auto* cell : shown) EXPECT_TRUE(stocked.count(cell));
    EXPECT_EQ(cellWidgets(), stocked.size());
}

TEST_F(TableViewTest, VisibleRowsMatchTheHeightsAndContentSize) {
    Rows rows(1000);
    show(rows);
    double total = 0;
    for (int id = 0; id < 1000; ++id) total += Rows::heightOf(id);
    EXPECT_DOUBLE_EQ(table->contentSize().height(), total);

    table->setContentOffset(QPointF(0, 1000));
    // Every visible row lies where the sum of the heights above it says.
    for (auto* cell : table->visibleCells()) {
        IndexPath p;
        ASSERT_TRUE(table->indexPathForCell(cell, &p));
        double top = 0;
        for (int i = 0; i < p.row; ++i) top += Rows::heightOf(i);
        EXPECT_EQ(cell->y(), qRound(top - 1000)) << "row " << p.row;
        EXPECT_EQ(cell->height(), static_cast<int>(Rows::heightOf(p.row)));
    }
    // The rows shown cover the viewport and nothing more.
    const auto ids = shownIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_LE(screenYOf(*ids.begin()), 0);
    const int last = *ids.rbegin();
    EXPECT_GE(screenYOf(last) + Rows::heightOf(last), 603);
    EXPECT_LT(screenYOf(last), 603);

    // The offset cannot pass the end of the content.
    table->setContentOffset(QPointF(0, 1e9));
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), total - 603);
}

TEST_F(TableViewTest, PagingInAtTheTopKeepsTheRowOnScreenStill) {
    Rows rows(100);
    show(rows);
    table->scrollToRowAtIndexPath({0, 40}, TableView::ScrollPosition::Top, false);
    const int before = screenYOf(40);
    const size_t madeBefore = rows.made;
    table->takeHeightRequests();

    // Twenty older messages arrive above.
    std::vector<int> older;
    std::vector<IndexPath> paths;
    for (int i = 0; i < 20; ++i) {
        older.push_back(-20 + i + 1000);  // ids of their own
        paths.push_back({0, i});
    }
    rows.ids.insert(rows.ids.begin(), older.begin(), older.end());
    table->insertRowsAtIndexPaths(paths);
    driver.settle();
    EXPECT_EQ(screenYOf(40), before);
    EXPECT_EQ(table->takeHeightRequests(), 20u);  // only the new rows
    EXPECT_EQ(static_cast<size_t>(rows.made), madeBefore) << "the rows on screen keep their cells";

    // Rows deleted above move nothing either.
    rows.ids.erase(rows.ids.begin(), rows.ids.begin() + 5);
    table->deleteRowsAtIndexPaths({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
    EXPECT_EQ(screenYOf(40), before);
}

TEST_F(TableViewTest, GrowingAtTheBottomMovesNothingUntilTheScreenScrollsThere) {
    Rows rows(100);
    show(rows);
    table->scrollToRowAtIndexPath({0, 99}, TableView::ScrollPosition::Bottom, false);
    const double offset = table->contentOffset().y();
    const int shown = screenYOf(99);

    rows.add(100);
    table->insertRowsAtIndexPaths({{0, 100}});
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), offset);
    EXPECT_EQ(screenYOf(99), shown);
    EXPECT_FALSE(shownIds().count(100));

    table->scrollToRowAtIndexPath({0, 100}, TableView::ScrollPosition::Bottom, true);
    driver.advance(0.3);
    EXPECT_TRUE(shownIds().count(100));
    EXPECT_EQ(screenYOf(100) + static_cast<int>(Rows::heightOf(100)), 603);

    // A row deleted on screen goes back to the pool and the rows below close up.
    table->scrollToRowAtIndexPath({0, 50}, TableView::ScrollPosition::Top, false);
    const int gap = screenYOf(52);
    rows.ids.erase(rows.ids.begin() + 52);
    table->deleteRowsAtIndexPaths({{0, 52}});
    EXPECT_FALSE(shownIds().count(52));
    EXPECT_EQ(screenYOf(53), gap);
    EXPECT_EQ(screenYOf(50), 0);
}

TEST_F(TableViewTest, ReloadingARowAsksItsHeightAndCellAgain) {
    Rows rows(50);
    show(rows);
    table->takeHeightRequests();
    rows.ids[2] = 4;  // now 70 high instead of 50
    table->reloadRowsAtIndexPaths({{0, 2}});
    EXPECT_EQ(table->takeHeightRequests(), 1u);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->height(), 70);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->y(), 30 + 40 + 70);
}

TEST_F(TableViewTest, TappingARowSelectsItAndTellsTheDelegate) {
    Rows rows(20);
    show(rows);
    ASSERT_TRUE(driver.tap(table->cellForRowAtIndexPath({0, 3})));
    EXPECT_EQ(rows.selected, std::vector<int>{3});
    IndexPath selected;
    ASSERT_TRUE(table->indexPathForSelectedRow(&selected));
    EXPECT_EQ(selected, (IndexPath{0, 3}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    table->deselectRowAtIndexPath({0, 3});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());
}

// Sections with titled headers that stay at the top while their rows scroll.
class Sections : public toolkit::TableViewDataSource {
public:
    int numberOfSectionsInTableView(TableView&) override { return 3; }
    int numberOfRowsInSection(TableView&, int) override { return 30; }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        TableViewCell* cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = new TableViewCell("row");
        cell->textLabel()->setText(QStringLiteral("%1-%2").arg(p.section).arg(p.row));
        return cell;
    }
    QString titleForHeaderInSection(TableView&, int section) override {
        return QString(QChar('A' + section));
    }
};

TEST_F(TableViewTest, SectionHeadersTakeTheirPlaceAndStickWhileTheirRowsScroll) {
    Sections sections;
    auto* window = makeWindow();
    auto* screenView = new toolkit::ViewController;
    window->setRootViewController(screenView);
    auto* t = new TableView(screenView);
    t->setGeometry(0, 0, 375, 400);
    t->show();
    driver.settle();
    t->setDataSource(&sections);
    t->reloadData();
    driver.settle();
    EXPECT_DOUBLE_EQ(t->contentSize().height(), 3 * (22 + 30 * 44));
    EXPECT_EQ(t->rectForRowAtIndexPath({1, 0}).top(), 22 + 30 * 44 + 22);

    qttest::ScreenDriver inTable(t);
    t->setContentOffset(QPointF(0, 500));  // inside section A
    QWidget* a = inTable.findByText("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->y(), 0);
    EXPECT_EQ(inTable.findByText("B"), nullptr);

    // Ten points before A's last row ends, A's header rides on it, pushed up.
    t->setContentOffset(QPointF(0, 22 + 30 * 44 - 10));
    a = inTable.findByText("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->y(), -12);
    QWidget* b = inTable.findByText("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->y(), 10);
}

// Rows that note which messages' heights the table asked.
class MeasuredRows : public Rows {
public:
    using Rows::Rows;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        asked.push_back(ids[p.row]);
        return Rows::heightForRowAtIndexPath(table, p);
    }
    std::vector<int> asked;
};

class EstimatedTableTest : public TableViewTest {
protected:
    // Lands at the end of `rows` with that estimated row height and a
    // footer spacer, the way a chat opens.
    void landAtEnd(MeasuredRows& rows, double estimate) {
        show(rows);
        auto* footer = new QWidget;
        footer->resize(320, 10);
        table->setTableFooterView(footer);
        table->setEstimatedRowHeight(estimate);
        rows.asked.clear();
        table->takeHeightRequests();
        table->reloadDataShowingEnd();
        driver.settle();
    }
    // Screen y of every message shown, by id.
    std::map<int, int> shownTops() {
        std::map<int, int> tops;
        for (int id : shownIds()) tops[id] = screenYOf(id);
        return tops;
    }
    // Every row shown is measured: its cell has its real height (to the
    // pixel the offset rounds to).
    void expectShownWhole() {
        for (auto* cell : table->visibleCells()) {
            IndexPath p;
            ASSERT_TRUE(table->indexPathForCell(cell, &p));
            const double real = Rows::heightOf(cell->property("id").toInt());
            EXPECT_EQ(table->rectForRowAtIndexPath(p).height(), real) << "row " << p.row;
            EXPECT_NEAR(cell->height(), real, 1) << "row " << p.row;
        }
    }
};

TEST_F(EstimatedTableTest, AnEndLoadMeasuresTheRowsInSightAndScrollingUpTheRestWithTheRowsInSightStill) {
    MeasuredRows rows(300);
    // Without an estimate every row is measured at the load.
    landAtEnd(rows, 0);
    EXPECT_EQ(rows.asked.size(), 300u);
    EXPECT_EQ(table->takeHeightRequests(), 300u);

    // An estimate below every real height: measuring only ever grows the
    // content above the rows in sight, so nothing needs to be clamped.
    landAtEnd(rows, 30);
    ASSERT_FALSE(rows.asked.empty());
    // From the last row upward, until the viewport and a margin are filled.
    double measured = 10;
    for (size_t i = 0; i < rows.asked.size(); ++i) {
        EXPECT_EQ(rows.asked[i], 299 - static_cast<int>(i));
        measured += Rows::heightOf(rows.asked[i]);
    }
    EXPECT_GE(measured, 603);
    EXPECT_LT(measured - Rows::heightOf(rows.asked.back()), 603 + 2 * 30);
    for (int id : shownIds()) EXPECT_GE(id, rows.asked.back());
    EXPECT_EQ(screenYOf(299) + static_cast<int>(Rows::heightOf(299)), 603 - 10);
    EXPECT_DOUBLE_EQ(table->contentSize().height(), measured + (300 - rows.asked.size()) * 30.0);
    expectShownWhole();

    // Rows deleted and inserted above while they are not measured.
    rows.ids.erase(rows.ids.begin() + 10, rows.ids.begin() + 15);
    table->deleteRowsAtIndexPaths({{0, 10}, {0, 11}, {0, 12}, {0, 13}, {0, 14}});
    rows.ids.insert(rows.ids.begin() + 20, {1000, 1001});
    table->insertRowsAtIndexPaths({{0, 20}, {0, 21}});
    const int total = static_cast<int>(rows.ids.size());

    // Scrolling up as the wheel does, 37 points a step.
    while (table->contentOffset().y() > 0) {
        const std::map<int, int> before = shownTops();
        const int value = table->verticalScrollBar()->value();
        const int step = std::min(37, value);
        table->verticalScrollBar()->setValue(value - step);
        const std::map<int, int> after = shownTops();
        for (const auto& [id, y] : before)
            if (after.count(id)) ASSERT_EQ(after.at(id), y + step) << "message " << id << " moved on screen";
        expectShownWhole();
    }
    EXPECT_EQ(screenYOf(0), 0);
    // Every height asked once.
    EXPECT_EQ(table->takeHeightRequests(), static_cast<size_t>(total));
    EXPECT_EQ(std::set<int>(rows.asked.begin(), rows.asked.end()).size(), rows.asked.size());
    double content = 10;
    for (int id : rows.ids) content += Rows::heightOf(id);
    EXPECT_DOUBLE_EQ(table->contentSize().height(), content);
    EXPECT_EQ(table->verticalScrollBar()->maximum(), static_cast<int>(std::ceil(content - 603)));
}

TEST_F(EstimatedTableTest, AScrollToAnUnmeasuredRowLandsOnItExactly) {
    MeasuredRows rows(1000);
    landAtEnd(rows, 44);
    struct Case {
        int row;
        TableView::ScrollPosition position;
        bool animated;
    };
    for (const Case& c : {Case{300, TableView::ScrollPosition::Top, false},
                          Case{500, TableView::ScrollPosition::Middle, false},
                          Case{100, TableView::ScrollPosition::Bottom, false},
                          Case{700, TableView::ScrollPosition::Top, true},
                          Case{50, TableView::ScrollPosition::Bottom, true}}) {
        SCOPED_TRACE(c.row);
        table->scrollToRowAtIndexPath({0, c.row}, c.position, c.animated);
        driver.advance(0.3);
        const int height = static_cast<int>(Rows::heightOf(c.row));
        switch (c.position) {
            case TableView::ScrollPosition::Top: EXPECT_EQ(screenYOf(c.row), 0); break;
            case TableView::ScrollPosition::Middle:
                EXPECT_NEAR(screenYOf(c.row) + height / 2.0, 603 / 2.0, 1);
                break;
            default: EXPECT_EQ(screenYOf(c.row) + height, 603); break;
        }
        expectShownWhole();
    }
}

}  // namespace
