// Pictures of a window whose hidden parts were never laid out: the rows a
// list makes during the picture must still paint once the list is shown.
// What the window really shows is read from its backing store (the offscreen
// platform keeps it as an image), not from another picture.
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/Colors.h"
#include "toolkit/drawing/WidgetSnapshot.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/screens/ViewController.h"

#include <QBackingStore>
#include <QPainter>

#include <functional>
#include <ostream>

using toolkit::IndexPath;
using toolkit::TableView;
using toolkit::TableViewCell;
using toolkit::WidgetSnapshot;

namespace {

const QColor kRowColour(0xD0, 0x30, 0x30);

// Three red rows of 50 points.
class RedRows : public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath&) override {
        TableViewCell* cell = table.dequeueReusableCellWithIdentifier("red");
        if (!cell) cell = new TableViewCell("red");
        toolkit::setBackgroundColor(cell, kRowColour);
        return cell;
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 50; }
};

struct SnapshotCase {
    const char* name;
    std::function<void(QWidget*)> take;
};

void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

class WidgetSnapshotTest : public qttest::ScreenTest, public ::testing::WithParamInterface<SnapshotCase> {
protected:
    // A tab not shown yet, holding a list that has not had its first size.
    void makeHiddenTab() {
        screen = makeScreen();
        tab = new QWidget(screen);
        tab->hide();
        tab->setGeometry(0, 0, 375, 400);
        table = new TableView(tab);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->setGeometry(0, 0, 375, 400);
        driver.settle();
    }
    // The colour the window shows at `point` of `widget`, as painted on screen.
    QColor shownAt(QWidget* widget, QPoint point) {
        QWidget* window = widget->window();
        window->repaint();
        QPaintDevice* device = window->backingStore()->paintDevice();
        EXPECT_EQ(device->devType(), QInternal::Image);
        if (device->devType() != QInternal::Image) return {};
        const QImage& image = *static_cast<QImage*>(device);
        const QPoint at = widget->mapTo(window, point) * image.devicePixelRatio();
        return image.pixelColor(at);
    }

    toolkit::ViewController* screen = nullptr;
    QWidget* tab = nullptr;
    TableView* table = nullptr;
    RedRows rows;
};

TEST_P(WidgetSnapshotTest, RowsMadeDuringAPictureOfAHiddenTabPaintOnceItShows) {
    makeHiddenTab();
    GetParam().take(screen->window());
    ASSERT_EQ(table->visibleCells().size(), 3u) << "the picture gave the list its first layout";

    tab->show();
    driver.settle();
    for (TableViewCell* cell : table->visibleCells()) EXPECT_TRUE(cell->updatesEnabled());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(shownAt(table->viewport(), QPoint(187, 25 + 50 * row)).name(), kRowColour.name()) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, WidgetSnapshotTest,
    ::testing::Values(SnapshotCase{"Grab", [](QWidget* window) { WidgetSnapshot::grab(window); }},
                      SnapshotCase{"GrabOfAPart",
                                   [](QWidget* window) { WidgetSnapshot::grab(window, QRect(0, 100, 375, 200)); }},
                      SnapshotCase{"Render",
                                   [](QWidget* window) {
                                       QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
                                       QPainter painter(&image);
                                       WidgetSnapshot::render(window, &painter);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

using WidgetSnapshotUpdates = qttest::ScreenTest;

TEST_F(WidgetSnapshotUpdates, UpdatesSomeoneSwitchedOffStayOff) {
    toolkit::ViewController* screen = makeScreen();
    auto* frozen = new QWidget(screen);
    auto* inside = new QWidget(frozen);
    frozen->setUpdatesEnabled(false);
    auto* later = new QWidget(frozen);  // inherits the switch
    driver.settle();

    EXPECT_EQ(WidgetSnapshot::restoreUpdates(screen->window()), 0);
    for (QWidget* widget : {frozen, inside, later}) EXPECT_FALSE(widget->updatesEnabled());

    // Turned back on by its owner, the whole branch paints again.
    frozen->setUpdatesEnabled(true);
    for (QWidget* widget : {frozen, inside, later}) EXPECT_TRUE(widget->updatesEnabled());
}

}  // namespace
