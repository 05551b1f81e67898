// Grid thumbnails of camera-sized JPEGs (4032 x 3024): the cost of one
// picture's decode to a 156 x 156 thumbnail through the photo library's
// loader beside a bare QImageReader scaled to the same size (goal: at most
// 1.2 x), and a scroll through a grid of 2,000 such pictures with its
// caching, reporting the peak memory (the cache must stay bounded).
// The pictures are made when the benchmark starts: 20 distinct files, linked
// under 2,000 names.
#include "media/library/AssetImageLoader.h"
#include "media/library/CachingImageManager.h"
#include "media/library/PhotoLibrary.h"
#include "media/pickers/photos/ZRPHGridViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/platform/MediaSettings.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include "base/AppHome.h"
#include "base/MainQueue.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

// The 2000 picture names share the contents of 20 files; name n is linked to file n % 20.
constexpr int kPictures = 2000;
constexpr int kDistinct = 20;
const QSize kThumb(156, 156);

// One temporary folder for the whole process, holding both the album and the app home; it is
// deleted when the process exits.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

std::string album() { return folder().path().toStdString() + "/Pictures/Camera"; }

void makePictures() {
    std::filesystem::create_directories(album());
    for (int i = 0; i < kDistinct; ++i) {
        QImage image(4032, 3024, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient g(0, 0, 4032, 3024);
        // The hue moves by 17 degrees per picture, so the 20 files differ in content.
        g.setColorAt(0, QColor::fromHsv(i * 17 % 360, 180, 220));
        g.setColorAt(1, QColor::fromHsv((i * 17 + 120) % 360, 120, 90));
        painter.fillRect(image.rect(), g);
        // 60 squares of 230 pixels each, placed by modular steps so they stay inside the 4032 x
        // 3024 image.
        for (int k = 0; k < 60; ++k)
            painter.fillRect(QRect((k * 331 + i * 97) % 3800, (k * 211 + i * 53) % 2800, 230, 230),
                             QColor::fromHsv((k * 29 + i) % 360, 200, 200));
        painter.end();
        image.save(QString::fromStdString(album() + "/src" + std::to_string(i) + ".jpg"), "JPEG", 90);
    }
    // Hard links IMG_10000 to IMG_11999, so 2000 names cost the disk space of only 20 files.
    for (int n = 0; n < kPictures; ++n) {
        const std::string source = album() + "/src" + std::to_string(n % kDistinct) + ".jpg";
        const std::string name = album() + "/IMG_" + std::to_string(10000 + n) + ".jpg";
        ::link(source.c_str(), name.c_str());
    }
    // Removing the source names leaves the links in place, so the album lists only the 2000 IMG
    // files.
    for (int i = 0; i < kDistinct; ++i) std::filesystem::remove(album() + "/src" + std::to_string(i) + ".jpg");
}

// Wraps at 2000: picture(2005) is IMG_10005.jpg.
std::string picture(int64_t n) { return album() + "/IMG_" + std::to_string(10000 + n % kPictures) + ".jpg"; }

void BM_BareQImageReaderThumbnail(benchmark::State& state) {
    int64_t n = 0;
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(picture(n++)));
        const QSize size = reader.size();
        // The larger of the two ratios makes the image cover the thumbnail: for 4032 x 3024 that
        // is 156 / 3024, giving about 208 x 156.
        const double s = std::max(double(kThumb.width()) / size.width(), double(kThumb.height()) / size.height());
        reader.setScaledSize(QSize(int(std::ceil(size.width() * s)), int(std::ceil(size.height() * s))));
        benchmark::DoNotOptimize(reader.read());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LibraryLoaderThumbnail(benchmark::State& state) {
    int64_t n = 0;
    for (auto _ : state) {
        // n advances on each call, so the loads cycle through the 2000 names as in the bare
        // version.
        benchmark::DoNotOptimize(AssetImageLoader::loadImage(picture(n++), kThumb, ImageContentMode::AspectFill));
    }
    state.SetItemsProcessed(state.iterations());
}

// ru_maxrss is the peak resident size of the whole process so far, in kilobytes on Linux, and it
// never falls.
long peakKilobytes() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Scrolls a 4-column grid of the album from its end to its start, a screen
// height at a time, and back, letting the thumbnails and the cache settle at
// each stop.
void BM_GridScrollThroughAllPictures(benchmark::State& state) {
    MediaSettings::setPhotoLibraryFolder(folder().path().toStdString() + "/Pictures");
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    size_t largestCache = 0;
    size_t largestHeld = 0;
    long before = 0;
    for (auto _ : state) {
        // Taken at the start of the iteration; the peak already includes whatever the earlier
        // benchmarks reached.
        before = peakKilobytes();
        toolkit::Window window;
        window.show();
        auto* picker = new ZRPHImagePickerController;
        picker->colsInPortrait = 4;
        window.setRootViewController(picker);
        auto* grid = new ZRPHGridViewController(picker);
        grid->setAssetsFetchResults(picker->library()->fetchAssetsWithMediaTypes({1}));
        picker->navigation()->pushViewController(grid, false);
        QCoreApplication::processEvents();
        // Events and the main queue are processed first, so the grid is laid out before its bounds
        // are read.
        base::MainQueue::shared()->drain();
        CollectionView* view = grid->collectionView();
        const double page = view->bounds().height();
        // Pumps events and the main queue for 250 ms, then records the largest cache and
        // held-image counts seen so far.
        auto settle = [&] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 250) {
                QCoreApplication::processEvents();
                base::MainQueue::shared()->drain();
            }
            largestCache = std::max(largestCache, grid->imageManager()->cachedCount());
            largestHeld = std::max(largestHeld, grid->imageManager()->heldImageCount());
        };
        // From the end to the top, one page at a time: a content height of 10000 and a page of 800
        // stop at 10000, 9200, …, 400, never at 0 itself.
        for (double y = view->contentSize().height(); y > 0; y -= page) {
            view->setContentOffset(y);
            settle();
        }
        // Back down from 0 in page steps, stopping before the full content height.
        for (double y = 0; y < view->contentSize().height(); y += page) {
            view->setContentOffset(y);
            settle();
        }
    }
    state.counters["peak_rss_MiB"] = peakKilobytes() / 1024.0;
    // The growth of the peak during the scroll; it is 0 when the scroll never went past the peak
    // reached before it.
    state.counters["rss_growth_MiB"] = (peakKilobytes() - before) / 1024.0;
    state.counters["most_entries_incl_pending"] = static_cast<double>(largestCache);
    state.counters["most_pictures_held"] = static_cast<double>(largestHeld);
    state.counters["pictures"] = kPictures;
}

}  // namespace

BENCHMARK(BM_BareQImageReaderThumbnail)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LibraryLoaderThumbnail)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_GridScrollThroughAllPictures)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    // Uses the offscreen platform unless one is set, so the window needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    base::AppHome::setRoot(folder().path().toStdString() + "/home");
    // The pictures are made before any benchmark runs, so their creation is not measured.
    makePictures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
