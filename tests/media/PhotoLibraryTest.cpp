// The photos library over a folder: albums are its folders, pictures and
// videos are told apart by content, fetches are oldest first, and real file
// changes reach observers as change batches.
#include "PhotoLibraryFixture.h"

#include "media/library/AssetImageLoader.h"
#include "media/library/CachingImageManager.h"

#include "base/MainQueue.h"

#include <QElapsedTimer>
#include <QFile>

#include <filesystem>

namespace photo_library_test {

class PhotoLibraryFolder : public PhotoLibraryFixture {};

TEST_F(PhotoLibraryFolder, FoldersAreAlbumsAndContentTellsTheKind) {
    const std::string a = addPicture("top.jpg");
    const std::string b = addPicture("Trip/beach.jpg");
    const std::string v = addVideo("Trip/clip.bin");  // a video whatever its name says
    addPicture("loose.jpg");
    {
        QFile text(QString::fromStdString(root + "/Trip/notes.jpg"));  // words, not a picture
        text.open(QIODevice::WriteOnly);
        text.write("just some words");
    }
    std::filesystem::create_directories(root + "/Empty");
    auto library = openLibrary();

    // Pictures and videos together: top, beach, clip and loose; notes.jpg is left out, and the
    // Empty folder adds nothing.
    const PhotoFetchResult all = library->fetchAssetsWithMediaTypes({2, 1});
    ASSERT_EQ(all.count(), 4u);
    EXPECT_EQ(all.objectAtIndex(0)->path(), a) << "oldest first";
    EXPECT_EQ(all.lastObject()->path(), root + "/loose.jpg");
    EXPECT_EQ(all.countOfAssetsWithMediaType(PhotoMediaType::Video), 1u);
    // {1} alone leaves out the one video, so three pictures remain.
    EXPECT_EQ(library->fetchAssetsWithMediaTypes({1}).count(), 3u);

    const auto albums = library->fetchTopLevelUserCollections();
    // Each folder under root is a top-level album, empty or not; files directly under root make no
    // album.
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].localizedTitle, "Empty");
    EXPECT_EQ(albums[1].localizedTitle, "Trip");
    // Trip's assets in time order; notes.jpg in the same folder is not counted.
    const PhotoFetchResult trip = library->fetchAssetsInAssetCollection(albums[1], {2, 1});
    ASSERT_EQ(trip.count(), 2u);
    EXPECT_EQ(trip.objectAtIndex(0)->path(), b);
    EXPECT_EQ(trip.objectAtIndex(1)->path(), v);
    EXPECT_TRUE(trip.objectAtIndex(1)->isVideo());
    // addVideo's one-second clip, read for its duration.
    EXPECT_NEAR(trip.objectAtIndex(1)->duration, 1.0, 0.2);
    EXPECT_EQ(library->fetchAssetsInAssetCollection(albums[0], {2, 1}).count(), 0u);

    const auto smart = library->fetchSmartAlbums();
    ASSERT_EQ(smart.size(), 2u);
    EXPECT_EQ(smart[0].localizedTitle, "最近添加") << "the recent pictures first";
    EXPECT_EQ(library->fetchAssetsInAssetCollection(smart[1], {2, 1}).count(), 1u);
}

TEST_F(PhotoLibraryFolder, RecentPicturesAreThoseOfTheLastThirtyDays) {
    const std::string old = addPicture("old.jpg");
    // 31 days back is outside the thirty-day window; fresh, about ten days back, is inside.
    setTime(old, double(std::time(nullptr)) - 31 * 86400.0);
    const std::string fresh = addPicture("fresh.jpg");
    auto library = openLibrary();
    const auto recent = library->fetchSmartAlbums()[0];
    const PhotoFetchResult result = library->fetchAssetsInAssetCollection(recent, {1});
    ASSERT_EQ(result.count(), 1u);
    EXPECT_EQ(result.objectAtIndex(0)->path(), fresh);
}

// After each batch, watched becomes the result after the change, so every later batch's indexes
// count from the updated list.
struct Recorder : PhotoLibraryChangeObserver {
    PhotoFetchResult watched;
    std::vector<PhotoFetchResultChangeDetails> batches;
    int calls = 0;
    // calls counts every notification, including those that leave watched unchanged.
    void photoLibraryDidChange(const PhotoChange& change) override {
        ++calls;
        if (auto details = change.changeDetailsForFetchResult(watched)) {
            batches.push_back(*details);
            watched = details->fetchResultAfterChanges;
        }
    }
};

TEST_F(PhotoLibraryFolder, RealFileChangesArriveAsBatches) {
    const std::string first = addPicture("Trip/1.jpg");
    const std::string second = addPicture("Trip/2.jpg");
    addPicture("Trip/3.jpg");
    auto library = openLibrary();
    Recorder recorder;
    // Trip is the only folder, so it is album 0; its three pictures are at indexes 0 to 2.
    recorder.watched = library->fetchAssetsInAssetCollection(library->fetchTopLevelUserCollections()[0], {2, 1});
    library->registerChangeObserver(&recorder);

    // Added: a new picture lands last (newest).
    addPicture("Trip/4.jpg");
    // A time 1000 s past the next free time puts 4.jpg after the other three, at index 3.
    setTime(root + "/Trip/4.jpg", nextTime + 1000);
    ASSERT_TRUE(waitUntil([&] { return recorder.batches.size() == 1; }));
    EXPECT_EQ(recorder.batches[0].insertedIndexes, std::vector<int>{3});
    EXPECT_TRUE(recorder.batches[0].removedIndexes.empty());
    EXPECT_FALSE(recorder.batches[0].hasMoves);

    // Removed.
    std::filesystem::remove(first);
    ASSERT_TRUE(waitUntil([&] { return recorder.batches.size() == 2; }));
    // 1.jpg was the oldest, so it leaves index 0 and three remain.
    EXPECT_EQ(recorder.batches[1].removedIndexes, std::vector<int>{0});
    EXPECT_EQ(recorder.batches[1].fetchResultAfterChanges.count(), 3u);

    // Changed in place (written anew and moved over the old file), keeping its time.
    const std::string replacement = root + "/Trip/.2.tmp";
    media_samples::jpeg(replacement, 200, 100);
    // Four pictures have moved nextTime 40 s past 1.jpg's time, so nextTime - 30 is exactly
    // 2.jpg's own time and its place stays the same.
    setTime(replacement, PhotoLibraryFixture::nextTime - 30);
    std::filesystem::rename(replacement, second);
    ASSERT_TRUE(waitUntil([&] { return recorder.batches.size() == 3; }));
    // With 1.jpg gone, 2.jpg is at index 0.
    EXPECT_EQ(recorder.batches[2].changedIndexes, std::vector<int>{0});
    EXPECT_TRUE(recorder.batches[2].insertedIndexes.empty());

    // A new time that reorders the kept pictures is a move.
    setTime(second, nextTime + 5000);
    std::filesystem::rename(second, second);  // nothing on disk fires; ask for a read
    // The fourth batch is checked right after refresh with no wait, so refresh must deliver it
    // before returning.
    library->refresh();
    ASSERT_EQ(recorder.batches.size(), 4u);
    EXPECT_TRUE(recorder.batches[3].hasMoves);
    // Unregistered before recorder, a local, goes out of scope.
    library->unregisterChangeObserver(&recorder);
}

// A video copied in while the library looks: the watcher reports the new
// file, not the writes that complete it; its duration comes all the same.
TEST_F(PhotoLibraryFolder, AVideoStillBeingWrittenIsReadAgain) {
    QFile clip(QString::fromStdString(media_samples::clip(2, 64, 48)));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    auto library = openLibrary();
    const std::string path = root + "/v.mp4";
    QFile target(QString::fromStdString(path));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // Only the first half is written, and the flush puts it on disk for the library to see.
    target.write(bytes.left(bytes.size() / 2));
    target.flush();
    const auto duration = [&]() -> double {
        const PhotoAssetPtr asset = library->assetWithLocalIdentifier(path);
        // -1 means the library has no asset for the path yet, so waiting for 0 or more waits for
        // the file to be found.
        return asset ? asset->duration : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return duration() >= 0; }));
    EXPECT_EQ(duration(), 0) << "half a file tells no duration";
    // The rest after the library has looked a few times.
    QElapsedTimer pause;
    pause.start();
    // A timed pause of about a second; its result is not checked.
    waitUntil([&] { return pause.elapsed() > 1000; });
    target.write(bytes.mid(bytes.size() / 2));
    target.close();
    ASSERT_TRUE(waitUntil([&] { return duration() > 0; }));
    EXPECT_NEAR(duration(), 2, 0.1);
}

TEST_F(PhotoLibraryFolder, TheExifOrientationIsAppliedOnLoad) {
    // Stored 80 x 40 with the tag "turn right": shown 40 x 80, red block top-right.
    const std::string path = addPicture("turned.jpg", 80, 40, 6);
    // loadOriented returns the bitmap as stored, together with the orientation read from the tag.
    const OrientedImage stored = AssetImageLoader::loadOriented(path);
    EXPECT_EQ(stored.orientation, ImageOrientation::Right);
    EXPECT_EQ(stored.bitmap.size(), QSize(80, 40));
    const QImage upright = AssetImageLoader::loadFullImage(path);
    ASSERT_EQ(upright.size(), QSize(40, 80));
    // The red block is the stored image's top-left 20 x 10; turned right into 40 x 80 it covers x
    // 30 to 39 and y 0 to 19, so (35, 3) is red.
    EXPECT_GT(QColor(upright.pixel(35, 3)).red(), 200);
    const QImage thumb = AssetImageLoader::loadImage(path, QSize(20, 20), ImageContentMode::AspectFill);
    EXPECT_EQ(thumb.size(), QSize(20, 20));
    // AspectFit scales 40 x 80 to fit inside 20 x 20, giving 10 x 20, while AspectFill fills the
    // whole square.
    EXPECT_EQ(AssetImageLoader::loadImage(path, QSize(20, 20), ImageContentMode::AspectFit).size(), QSize(10, 20));
}

TEST_F(PhotoLibraryFolder, TheCacheHoldsOnlyWhatIsBeingCached) {
    for (int i = 0; i < 6; ++i) addPicture("p" + std::to_string(i) + ".jpg", 640, 480);
    auto library = openLibrary();
    const PhotoFetchResult all = library->fetchAssetsWithMediaTypes({1});
    CachingImageManager manager;
    const QSize size(156, 156);
    // The first four of the six pictures, at 156 x 156.
    manager.startCachingImagesForAssets({all.objects().begin(), all.objects().begin() + 4}, size,
                                        ImageContentMode::AspectFill);
    EXPECT_EQ(manager.cachedCount(), 4u);
    QImage got;
    manager.requestImageForAsset(all.objectAtIndex(0), size, ImageContentMode::AspectFill,
                                 [&](const QImage& image) { got = image; });
    ASSERT_TRUE(waitUntil([&] { return !got.isNull(); }));
    EXPECT_EQ(got.size(), size);
    // Stopping the first two leaves two cached.
    manager.stopCachingImagesForAssets({all.objects().begin(), all.objects().begin() + 2}, size,
                                       ImageContentMode::AspectFill);
    EXPECT_EQ(manager.cachedCount(), 2u);
    manager.stopCachingImagesForAllAssets();
    EXPECT_EQ(manager.cachedCount(), 0u);
    // cachingCalls logs each start, stop and stop-all with its count, in call order.
    EXPECT_EQ(manager.cachingCalls(), (std::vector<std::string>{"start 4", "stop 2", "stopAll"}));
}

}  // namespace photo_library_test
