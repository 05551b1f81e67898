#include "general/markup/MarkupStandIns.h"

#include "base/Digest.h"
#include "base/NotificationCenter.h"
#include "general/markup/EmoticonImages.h"
#include "general/markup/MarkupServices.h"
#include "general/categories/UIColorUtility.h"
#include "store/ZarvoUserCacheManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <filesystem>

namespace markuptest {

// ---- RecordingResources ----

std::optional<std::string> RecordingResources::getSourcePath(const std::string& key)
{
    {
        // The lock covers only the override lookup and the base call runs unlocked; an overridden
        // key wins, and any other key falls through to the real cache.
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = overrides_.find(key); it != overrides_.end()) {
            return it->second;
        }
    }
    return DataControllerResources::getSourcePath(key);
}

void RecordingResources::saveResourceWithFileName(const std::string& key, const std::string& data)
{
    // The base write finishes before the key is recorded, so savedKeys lists only saves whose call
    // has returned.
    DataControllerResources::saveResourceWithFileName(key, data);
    std::lock_guard<std::mutex> lock(mutex_);
    saved_.push_back(key);
}

void RecordingResources::put(const std::string& key, const QByteArray& data)
{
    // This goes to the base class directly, not through the override, so seeded data never shows
    // up in savedKeys.
    DataControllerResources::saveResourceWithFileName(key, data.toStdString());
}

void RecordingResources::putImage(const std::string& key, const QImage& image)
{
    put(key, pngBytes(image));
}

std::vector<std::string> RecordingResources::savedKeys()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so a caller can read it while other threads keep
    // saving.
    return saved_;
}

void RecordingResources::overridePath(const std::string& key, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A later override for the same key replaces the earlier one.
    overrides_[key] = path;
}

// ---- FolderEmotions ----

FolderEmotions::FolderEmotions(std::string store) : store_(std::move(store))
{
    std::filesystem::create_directories(store_);
}

std::optional<std::string> FolderEmotions::getEmotionImagePathForShortCut(const std::string& shortcut,
                                                                          const std::optional<std::string>& pkId)
{
    // Every lookup is logged before it is answered, including forced lookups and misses.
    lookups.push_back(shortcut);
    // Forced answers are keyed by shortcut alone, so they win whatever pack is asked for.
    if (auto it = forced_.find(shortcut); it != forced_.end()) {
        return it->second;
    }
    // A missing pack id is looked up under "noPkId": shortcut "wave" in pack "p1" is the key
    // "p1/wave", and without a pack it is "noPkId/wave".
    auto it = files_.find(pkId.value_or("noPkId") + "/" + shortcut);
    if (it == files_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void FolderEmotions::getEmotionImageFromHttpForPkId(const std::optional<std::string>& pkId,
                                                    const std::string& shortcut, const std::string& signKey)
{
    // The request is only recorded and nothing is fetched, so the picture stays missing until a
    // test adds it.
    fetches.push_back(FetchRequest{pkId, shortcut, signKey});
}

std::string FolderEmotions::add(const std::string& pkId, const std::string& shortcut, const QImage& image)
{
    // A picture at scale 2 is written as its "@2x" file.
    return addFile(pkId, shortcut, pngBytes(image), image.devicePixelRatio() == 2 ? "@2x.png" : ".png");
}

std::string FolderEmotions::addFile(const std::string& pkId, const std::string& shortcut, const QByteArray& bytes,
                                    const std::string& extension)
{
    const std::string dir = store_ + "/" + pkId;
    std::filesystem::create_directories(dir);
    // The file name is the hex SHA-1 digest of the shortcut plus the extension. For example,
    // "wave" in pack "p1" becomes <store>/p1/<hex digest of "wave">.png.
    const std::string path = dir + "/" + base::Digest::hex(base::Digest::sha1(shortcut)) + extension;
    QFile file(QString::fromStdString(path));
    // A failed open counts as a test failure, but the method goes on and still records the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Adding the same pack and shortcut again overwrites both the file and the map entry.
    files_[pkId + "/" + shortcut] = path;
    return path;
}

void FolderEmotions::forceAnswer(const std::string& shortcut, const std::string& path)
{
    forced_[shortcut] = path;
}

// ---- Settings and pictures ----

void setChatColours(int64_t myBubble, int64_t myFont, int64_t otherBubble, int64_t otherFont)
{
    // Each colour becomes an object holding its hex value and an alpha of 1. For example, 0xFF0000
    // becomes {kColorHex: 0xFF0000, kAlpha: 1}.
    auto colour = [](int64_t hex) { return base::Value{{UIColorUtility::kColorHex, hex}, {UIColorUtility::kAlpha, 1}}; };
    const base::Value colours = {{UIColorUtility::kMyBubbleColor, colour(myBubble)},
                                 {UIColorUtility::kMyFontColor, colour(myFont)},
                                 {UIColorUtility::kOtherBubbleColor, colour(otherBubble)},
                                 {UIColorUtility::kOtherFontColor, colour(otherFont)}};
    // All four colours are stored as one app object under the chat colour key.
    ZarvoUserCacheManager::shareInstance().setAppObject(colours, UIColorUtility::kChatColorInfo);
}

QImage solid(int w, int h, QColor colour, double scale)
{
    // ARGB32 keeps the fill's alpha, so a translucent colour stays translucent.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    // Only the ratio changes and the pixel size stays w x h, so solid(30, 30, c, 2) measures 15 x
    // 15 points.
    image.setDevicePixelRatio(scale);
    return image;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

// LZW codes packed least significant bit first into 255-byte sub-blocks.
class CodeWriter {
public:
    // Bits are taken from the code's least significant end and packed upward. For example, put(4,
    // 3) sets bit 2 of the current byte, and a following put(1, 3) sets bit 3. A byte is flushed
    // as soon as it holds 8 bits.
    void put(int code, int width)
    {
        for (int i = 0; i < width; ++i) {
            current_ |= ((code >> i) & 1) << bits_;
            if (++bits_ == 8) {
                bytes_.append(static_cast<char>(current_));
                current_ = 0;
                bits_ = 0;
            }
        }
    }
    QByteArray finish()
    {
        // A partly filled last byte is kept, with its unused high bits left zero.
        if (bits_ > 0) {
            bytes_.append(static_cast<char>(current_));
        }
        QByteArray blocks;
        // Each sub-block is preceded by its length. For example, 300 bytes become a length of 255
        // with 255 bytes, then a length of 45 with 45 bytes.
        for (qsizetype at = 0; at < bytes_.size(); at += 255) {
            const QByteArray part = bytes_.mid(at, 255);
            blocks.append(static_cast<char>(part.size()));
            blocks.append(part);
        }
        // The zero-length block ends the image data.
        blocks.append('\0');
        return blocks;
    }

private:
    QByteArray bytes_;
    int current_ = 0;
    int bits_ = 0;
};

// Writes the value little-endian: 375 becomes 0x77, then 0x01.
void putShort(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

QByteArray animatedGif(int w, int h, const std::vector<QColor>& frames, int delayCentiseconds)
{
    QByteArray out("GIF89a");
    putShort(out, w);
    putShort(out, h);
    out.append(static_cast<char>(0xF1));  // global table of 4 colours
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 4; ++i) {
        // Frame f is drawn with palette entry f, so the table holds the first four frame colours
        // and fills any unused entries with black.
        const QColor c = i < static_cast<int>(frames.size()) ? frames[i] : QColor(Qt::black);
        out.append(static_cast<char>(c.red()));
        out.append(static_cast<char>(c.green()));
        out.append(static_cast<char>(c.blue()));
    }
    // Loop for ever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    putShort(out, 0);
    out.append('\0');
    for (size_t f = 0; f < frames.size(); ++f) {
        out.append("\x21\xF9\x04\x04", 4);  // graphic control: keep the frame
        // Each frame gets the same delay, in hundredths of a second.
        putShort(out, delayCentiseconds);
        out.append('\0');
        out.append('\0');
        // An image descriptor covering the whole canvas from the origin.
        out.append(',');
        putShort(out, 0);
        putShort(out, 0);
        putShort(out, w);
        putShort(out, h);
        out.append('\0');
        out.append('\x02');  // minimum code size
        // A clear code before every two pixels keeps the codes 3 bits wide.
        CodeWriter codes;
        // With minimum code size 2, code 4 clears the table and code 5 ends the data. A 2 x 2
        // frame 1 is the sequence 4,1,1,4,1,1,5, which is 21 bits in 3 bytes.
        for (int p = 0; p < w * h; ++p) {
            if (p % 2 == 0) {
                codes.put(4, 3);
            }
            codes.put(static_cast<int>(f), 3);
        }
        codes.put(5, 3);
        out.append(codes.finish());
    }
    out.append(';');
    return out;
}

// ---- The environment ----

MarkupEnvironment::MarkupEnvironment()
{
    resources = std::make_shared<RecordingResources>();
    emotions = std::make_shared<FolderEmotions>(folder("Library/Caches/emotionResource"));
    session = std::make_shared<FixedSession>();
    MarkupServices::setResources(resources);
    MarkupServices::setEmotions(emotions);
    MarkupServices::setSession(session);
    EmoticonImages::clear();
}

MarkupEnvironment::~MarkupEnvironment()
{
    // The destructor body runs before the members are destroyed, so the services are uninstalled
    // while the temporary home and its files still exist.
    MarkupServices::reset();
    EmoticonImages::clear();
}

std::string MarkupEnvironment::folder(const std::string& name) const
{
    // For example, "Library/Caches/emotionResource" becomes <home>/Library/Caches/emotionResource.
    return home.path() + "/" + name;
}

}  // namespace markuptest
