/*
 * Keeps decoded picture frames per file in a small least-recently-used list. framesForPath
 * compares the file's size and modification time with the entry for that path. On a match it
 * returns the kept frames and moves the entry to the back; otherwise it decodes the file again. A
 * failed decode is returned but never stored.
 */
#include "general/markup/DecodedPictureCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

namespace {
// Emoticons of a busy chat and a few pictures.
constexpr int kKeptPictures = 64;
}  // namespace

struct DecodedPictureCache::Entry {
    QString path;
    qint64 size = 0;
    qint64 modified = 0;
    FramesPtr frames;
};

DecodedPictureCache::DecodedPictureCache() : entries_(std::make_unique<QVector<Entry>>()) {}
DecodedPictureCache::~DecodedPictureCache() = default;

DecodedPictureCache& DecodedPictureCache::shared() {
    static DecodedPictureCache cache;
    return cache;
}

void DecodedPictureCache::clear() { entries_->clear(); }

DecodedPictureCache::FramesPtr DecodedPictureCache::framesForPath(const QString& path) {
    // One shared empty result serves empty paths and paths that are not files, and these do not
    // count as decodes.
    static const FramesPtr none = std::make_shared<const Frames>();
    if (path.isEmpty()) return none;
    const QFileInfo file(path);
    if (!file.isFile()) return none;
    const qint64 size = file.size();
    const qint64 modified = file.lastModified().toMSecsSinceEpoch();
    for (int i = 0; i < entries_->size(); ++i) {
        Entry& entry = (*entries_)[i];
        if (entry.path != path) continue;
        if (entry.size == size && entry.modified == modified) {
            Entry kept = entry;
            // A hit moves to the back as most recently used. A changed file drops its stale entry
            // and falls through to a new decode.
            entries_->remove(i);
            entries_->push_back(kept);
            return kept.frames;
        }
        entries_->remove(i);
        break;
    }
    FramesPtr frames = decode(path);
    ++decodes_;
    if (frames->images.isEmpty()) return frames;
    entries_->push_back(Entry{path, size, modified, frames});
    // Past 64 entries, the front entry, which is the least recently used, is dropped.
    if (entries_->size() > kKeptPictures) entries_->remove(0);
    return frames;
}

DecodedPictureCache::FramesPtr DecodedPictureCache::decode(const QString& path) {
    auto frames = std::make_shared<Frames>();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // An image count of 0 (unknown) also counts as animated, and frames are then read until the
    // reader returns a null image.
    const bool animated = reader.supportsAnimation() && reader.imageCount() != 1;
    while (true) {
        QImage image = reader.read();
        if (image.isNull()) break;
        frames->images.push_back(image);
        frames->delaysMs.push_back(animated ? reader.nextImageDelay() : 0);
        if (!animated) break;
    }
    return frames;
}
