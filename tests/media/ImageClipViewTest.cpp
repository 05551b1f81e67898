// The crop frame: its fitted start, the drag classes by the previous touch
// point, the 60-point minimum and the cut in picture coordinates.
#include "media/editing/ImageClipView.h"
#include "media/editing/ImageClipViewDelegate.h"

#include "qtsupport/ScreenTest.h"

#include <ostream>

namespace clip_view_test {

// Every test gets a fresh view over the same picture, so the frames below are in view points,
// where the picture spans x 0 to 300 and y 37.5 to 262.5.
class CropFrame : public qttest::ScreenTest {
protected:
    // A 400 x 300 picture in a 300 x 300 view: frame (0, 37.5, 300, 225).
    void SetUp() override {
        ScreenTest::SetUp();
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        view = std::make_unique<ImageClipView>(QRectF(0, 0, 300, 300), picture);
    }
    // Presses, moves once and lifts, so the whole offset arrives in one move and the touch ends
    // exactly once.
    void drag(QPointF from, QPointF to) {
        view->touchBegan(from);
        view->touchMoved(to);
        view->touchEnded();
    }
    std::unique_ptr<ImageClipView> view;
};

// The picture is fitted by width at 300 / 400 = 0.75 view points per pixel, so the inverse scale
// is 4/3 and the 300 x 225 frame maps back to the whole 400 x 300 picture.
TEST_F(CropFrame, StartsOnTheFittedPictureAndCutsItWhole) {
    EXPECT_EQ(view->clipRect(), QRectF(0, 37.5, 300, 225));
    EXPECT_NEAR(view->imageToViewScale(), 4.0 / 3.0, 1e-6);
    // getclipRect is the frame in picture pixels: 300 * 4/3 = 400 wide and 225 * 4/3 = 300 high,
    // starting at the origin.
    const QRectF rect = view->getclipRect();
    EXPECT_NEAR(rect.x(), 0, 1e-3);
    EXPECT_NEAR(rect.y(), 0, 1e-3);
    EXPECT_NEAR(rect.width(), 400, 1e-3);
    EXPECT_NEAR(rect.height(), 300, 1e-3);
    EXPECT_EQ(view->getClipImage().size(), QSize(400, 300));
}

// One drag: where the touch starts, where it moves to, and the frame expected afterwards, all in
// view points.
struct DragCase {
    const char* name;
    QPointF from;
    QPointF to;
    QRectF expected;
};
// Lets the test runner print a case by its name rather than its bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class CropDrags : public CropFrame, public ::testing::WithParamInterface<DragCase> {};

TEST_P(CropDrags, MoveWhatThePreviousPointGrabbed) {
    const DragCase c = GetParam();
    drag(c.from, c.to);
    const QRectF got = view->clipRect();
    EXPECT_NEAR(got.x(), c.expected.x(), 1e-6) << c.name;
    EXPECT_NEAR(got.y(), c.expected.y(), 1e-6);
    EXPECT_NEAR(got.width(), c.expected.width(), 1e-6);
    EXPECT_NEAR(got.height(), c.expected.height(), 1e-6);
}

// Each case starts on the fitted frame (0, 37.5, 300, 225). A start 10 points outside an edge
// still grabs it (TopEdgeFromOutside), while one 32.5 points out grabs nothing (FarFromEveryEdge).
// A start near a corner moves both edges, but a start 21 points in from the top edge's right end
// moves only the top. Edges stop 60 points apart: LeftEdgeToTheMinimum asks for a width of 20,
// gets 60, and lands at x = 300 - 60 = 240. An inside touch moves the frame and keeps it within
// the view: y = 37.5 + 50 stops at 300 - 225 = 75.
INSTANTIATE_TEST_SUITE_P(
    Classes, CropDrags,
    ::testing::Values(
        DragCase{"TopLeftCorner", {5, 40}, {25, 60}, {20, 57.5, 280, 205}},
        DragCase{"BottomRightCorner", {295, 260}, {285, 250}, {0, 37.5, 290, 215}},
        DragCase{"LeftEdgeAlone", {10, 150}, {30, 170}, {20, 37.5, 280, 225}},
        DragCase{"RightEdgeAlone", {290, 150}, {270, 100}, {0, 37.5, 280, 225}},
        DragCase{"TopEdgeFromOutside", {150, 27.5}, {160, 47.5}, {0, 57.5, 300, 205}},
        DragCase{"TopEdgeNearItsRightEnd", {279, 30}, {200, 50}, {0, 57.5, 300, 205}},
        DragCase{"BottomEdge", {150, 262}, {150, 242}, {0, 37.5, 300, 205}},
        DragCase{"LeftEdgeToTheMinimum", {0, 150}, {280, 150}, {240, 37.5, 60, 225}},
        DragCase{"RightEdgeToTheMinimum", {300, 150}, {10, 150}, {0, 37.5, 60, 225}},
        DragCase{"CornerInwardsOnBothAxes", {0, 37.5}, {290, 290}, {240, 202.5, 60, 60}},
        DragCase{"FarFromEveryEdge", {150, 5}, {0, 0}, {0, 37.5, 300, 225}},
        DragCase{"InsideMovesAndStopsAtTheEdges", {150, 150}, {170, 200}, {0, 75, 300, 225}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 100-point frame dragged by its inside stops at the view's corners: (0, 0) one way and (300 -
// 100, 300 - 100) the other.
TEST_F(CropFrame, AFrameMovedPastTheEdgesStopsThere) {
    view->setClipRect(QRectF(100, 100, 100, 100));
    drag({150, 150}, {-500, -500});
    EXPECT_EQ(view->clipRect(), QRectF(0, 0, 100, 100));
    drag({50, 50}, {1000, 1000});
    EXPECT_EQ(view->clipRect(), QRectF(200, 200, 100, 100));
}

// The touch starts out of grabbing range. The later points cross the left edge and the inside of
// the frame, yet the frame stays as it was set.
TEST_F(CropFrame, ATouchStartingAwayFromTheFrameMovesNothingHoweverFar) {
    view->setClipRect(QRectF(100, 100, 100, 100));
    view->touchBegan({75, 150});  // 25 points left of the left edge
    for (int x = 75; x < 250; x += 25) view->touchMoved({double(x), 150});
    view->touchEnded();
    EXPECT_EQ(view->clipRect(), QRectF(100, 100, 100, 100));
}

// One full drag yields exactly one report, and that report carries the frame as it stands
// afterwards.
TEST_F(CropFrame, TheDelegateHearsTheFrameWhenTheTouchEnds) {
    struct Listener : ImageClipViewDelegate {
        QRectF last;
        int calls = 0;
        void imageClipViewDidChangedByClipRect(ImageClipView&, const QRectF& rect) override {
            last = rect;
            ++calls;
        }
    } listener;
    view->setDelegate(&listener);
    drag({10, 150}, {30, 150});
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last, view->clipRect());
}

// The frame runs from x 150 to 450, but the picture ends at 300. Only 150 view points are cut: 150
// * 4/3 = 200 pixels wide, and 225 * 4/3 = 300 high.
TEST_F(CropFrame, ACutOfAFrameBeyondThePictureIsSmaller) {
    view->setClipRect(QRectF(150, 37.5, 300, 225));  // half past the right edge
    const QImage cut = view->getClipImage();
    EXPECT_EQ(cut.size(), QSize(200, 300));
}

}  // namespace clip_view_test
