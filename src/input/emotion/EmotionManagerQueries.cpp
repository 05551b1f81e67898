// The read side of the pack store: shortcut, image and tip lookups over the
// records, the set tables of this run's parses, and thumbnails.
#include "input/emotion/EmotionManager.h"

#include "toolkit/core/Screen.h"
#include "input/common/PathText.h"
#include "input/common/PlainFileName.h"

#include <QPainter>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Gives the string under `key` only when `table` is an object and the value there is a string; a
// missing key, a number or a nested table all give nothing, so callers need not check the record's
// shape.
std::optional<std::string> stringAt(const base::Value& table, const std::string& key)
{
    if (!table.is_object()) return std::nullopt;
    auto it = table.find(key);
    if (it == table.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The file name of a single image: the shortcut without one leading "/",
// with ".png"; nothing when that is no plain file name.
std::optional<std::string> singleImageName(const std::string& shortcut)
{
    // Only one leading "/" is dropped: "/smile" and "smile" both become "smile.png", "//x" becomes
    // "/x.png" for the validity check to judge, and "/" alone becomes ".png", which is refused.
    const std::string name = (!shortcut.empty() && shortcut.front() == '/' ? shortcut.substr(1) : shortcut) + ".png";
    if (!PlainFileName::isValid(name) || name == ".png") return std::nullopt;
    return name;
}

bool isFile(const std::string& path)
{
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

// Looks up the pack's record, then the sub-table named `table`, then `key` in it; this loads the
// full records, unlike the display-level getters below. The recursive mutex lets callers that
// already hold the lock, as getEmotionImagePathForShortCut does, call it.
std::optional<std::string> EmotionManager::recordString(const std::string& pkId, const char* table,
                                                        const std::string& key)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureRecordsLoaded();
    auto it = emotionsInfoDic_.find(pkId);
    if (it == emotionsInfoDic_.end() || !it->second.contains(table)) return std::nullopt;
    return stringAt(it->second[table], key);
}

std::optional<std::string> EmotionManager::getEmotionPackageNameForPackageId(const std::string& pkId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The name, the mixed-graphics flag, the version and the cover need only display-level data,
    // so these getters call ensureDisplayLoaded instead of loading the full records.
    ensureDisplayLoaded();
    auto it = emotionsInfoDic_.find(pkId);
    if (it == emotionsInfoDic_.end()) return std::nullopt;
    return stringAt(it->second, kPackageNameKey);
}

bool EmotionManager::isEmotionPackageSupportGraphicMixedForPackageId(const std::string& pkId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureDisplayLoaded();
    auto it = emotionsInfoDic_.find(pkId);
    if (it == emotionsInfoDic_.end()) return false;
    const base::Value flag = it->second.value(kSupportGraphicMixedKey, base::Value());
    // A boolean is taken as it is and a number counts as true when non-zero (1 gives true, 0 gives
    // false); a string, a null or a missing key gives false.
    return flag.is_boolean() ? flag.get<bool>() : (flag.is_number() && flag.get<double>() != 0);
}

base::Value EmotionManager::getEmotionPackageVersionForPackageId(const std::string& pkId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureDisplayLoaded();
    auto it = emotionsInfoDic_.find(pkId);
    // The version is handed back as the raw value; it is null when the pack is unknown or has no
    // version key.
    return it == emotionsInfoDic_.end() ? base::Value() : it->second.value(kPackageVersionKey, base::Value());
}

std::optional<std::string> EmotionManager::getEmotionPackageCoverImagePathForPackageId(const std::string& pkId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureDisplayLoaded();
    auto it = emotionsInfoDic_.find(pkId);
    if (it == emotionsInfoDic_.end()) return std::nullopt;
    const base::Value list = it->second.value(kImagePathListKey, base::Value());
    // The cover is the first entry of the image path list, a relative path made absolute against
    // the resource root; an empty list or a non-string first entry gives nothing.
    if (!list.is_array() || list.empty() || !list[0].is_string()) return std::nullopt;
    return getImageAbsolutePathForRelativePath(list[0].get<std::string>());
}

base::Value EmotionManager::getEmotionsInfoDicForPackageId(const std::string& pkId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureRecordsLoaded();
    auto it = emotionsInfoDic_.find(pkId);
    // Returns the whole record by value, or a null value for an unknown pack.
    return it == emotionsInfoDic_.end() ? base::Value() : it->second;
}

std::optional<std::string> EmotionManager::getEmotionTipNameForShortCut(const std::string& shortcut,
                                                                        const std::string& pkId)
{
    return recordString(pkId, kTipNameForShortCutKey, shortcut);
}

std::optional<std::string> EmotionManager::getEmotionShortCutForTipName(const std::string& tip,
                                                                        const std::string& pkId)
{
    return recordString(pkId, kShortcutForNameKey, tip);
}

std::vector<std::string> EmotionManager::getEmotionImagePathListForPackageId(const std::string& pkId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureRecordsLoaded();
    std::vector<std::string> out;
    auto it = emotionsInfoDic_.find(pkId);
    if (it == emotionsInfoDic_.end()) return out;
    const base::Value list = it->second.value(kImagePathListKey, base::Value());
    if (!list.is_array()) return out;
    // Non-string entries are skipped, so the result can be shorter than the stored list.
    for (const auto& path : list) {
        if (path.is_string()) out.push_back(path.get<std::string>());
    }
    return out;
}

std::optional<std::string> EmotionManager::getEmotionShortCutForImagePath(const std::string& path,
                                                                          const std::string& pkId)
{
    return recordString(pkId, kShortcutForImagePathKey, path);
}

std::optional<std::string> EmotionManager::getEmotionImagePathForShortCut(const std::string& shortcut,
                                                                          const std::optional<std::string>& pkId)
{
    std::vector<std::string> displayed;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        ensureRecordsLoaded();
        // With no records at all, the lookup ends here, without trying the catalogue or the loose
        // folder.
        if (emotionsInfoDic_.empty()) return std::nullopt;
        // When a pack is named, only that pack is searched: first its record table, then a single
        // image file in its folder; other packs and the catalogue are not tried.
        if (pkId && !pkId->empty()) {
            if (auto path = recordString(*pkId, kImagePathForShortcutKey, shortcut)) {
                return getImageAbsolutePathForRelativePath(*path);
            }
            // A pack id or shortcut from a message becomes a file name only
            // when it is a plain one.
            const auto name = singleImageName(shortcut);
            if (!name || !PlainFileName::isValid(*pkId)) return std::nullopt;
            const std::string single = packFolder(*pkId) + "/" + *name;
            if (isFile(single)) return single;
            return std::nullopt;
        }
        // Without a pack, the displayed packs are searched in display order, and the first record
        // that knows the shortcut wins.
        for (const auto& id : emotionDispPkIdList_) {
            if (auto path = recordString(id, kImagePathForShortcutKey, shortcut)) {
                return getImageAbsolutePathForRelativePath(*path);
            }
        }
        displayed = emotionDispPkIdList_;
    }
    // The fallback runs after the lock is released, so the catalogue request and the file probes
    // below do not hold the mutex.
    const auto name = singleImageName(shortcut);
    if (!name) return std::nullopt;
    // Never waits for the network: an unknown emoticon while offline would
    // stall the screen that draws it.
    const base::Value catalogue = catalogueForLookup();
    // Catalogue entries are tried in order; an entry without a plain "pkgid" is skipped, and the
    // first pack folder that holds the file wins.
    for (const auto& entry : catalogue) {
        const auto id = stringAt(entry, "pkgid");
        if (!id || !PlainFileName::isValid(*id)) continue;
        const std::string single = packFolder(*id) + "/" + *name;
        if (isFile(single)) return single;
    }
    // The last resort is the folder for images fetched without a pack, which is where
    // getEmotionImageFromHttpForPkId saves them.
    const std::string loose = packFolder(kNoPackFolder) + "/" + *name;
    if (isFile(loose)) return loose;
    return std::nullopt;
}

std::string EmotionManager::getImageAbsolutePathForRelativePath(const std::string& path) const
{
    // The path is joined to resourceRoot_ with no check that the file exists.
    return PathText::appendingPathComponent(resourceRoot_, path);
}

// The cache key is the path alone, so a later call with another size gets the image cached for the
// first size requested.
QImage EmotionManager::getEmotionThumbIconWithImageStr(const std::optional<std::string>& path, QSizeF size)
{
    // A missing path gives a null image, and nothing is cached.
    if (!path) return QImage();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto it = emotionThumbIconDic_.find(*path);
        if (it != emotionThumbIconDic_.end()) return it->second;
    }
    // The image is loaded and drawn outside the lock. An unreadable file or a zero or negative
    // size returns a null image that is not cached, so later calls try again.
    const QImage source(QString::fromStdString(*path));
    if (source.isNull() || size.width() <= 0 || size.height() <= 0) return QImage();
    // The pixel size is the logical size times the screen scale, rounded. For example, 24×24 at
    // scale 2 gives 48×48 pixels, and setDevicePixelRatio(2) makes it draw as 24×24 again.
    const double scale = toolkit::Screen::scale();
    QImage thumb(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // The transparent fill gives the new buffer defined pixels before a source with alpha is drawn
    // over it.
    thumb.fill(Qt::transparent);
    {
        // The painter is scoped so that painting ends before the ratio is set and the image is
        // stored. drawImage stretches the source over the whole thumbnail without keeping its
        // aspect ratio.
        QPainter painter(&thumb);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, thumb.width(), thumb.height()), source);
    }
    thumb.setDevicePixelRatio(scale);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Another thread may have drawn it meanwhile: the first stored wins.
    return emotionThumbIconDic_.emplace(*path, thumb).first->second;
}

// ---------------------------------------------------------------- set tables

base::Value EmotionManager::getEmotionsDic()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    base::Value all = base::Value::object();
    // The set type numbers become decimal string keys, so type 2 is stored under "2"; the sets are
    // copied into the result.
    for (const auto& [type, set] : emotionsDic_) all[std::to_string(type)] = set;
    return all;
}

namespace {

// Gives a null value when the type has no set or the set lacks `member`.
base::Value setMember(const std::map<unsigned, base::Value>& sets, unsigned type, const char* member)
{
    auto it = sets.find(type);
    return it == sets.end() ? base::Value() : it->second.value(member, base::Value());
}

}  // namespace

base::Value EmotionManager::getEmotionListForType(unsigned type)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return setMember(emotionsDic_, type, "emotionList");
}

base::Value EmotionManager::getEmotionDictForType(unsigned type)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return setMember(emotionsDic_, type, "emotionDic");
}

base::Value EmotionManager::getEmotionShortCutDicForType(unsigned type)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return setMember(emotionsDic_, type, "emotionShortCutDic");
}

base::Value EmotionManager::getEmotionNameDicForType(unsigned type)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return setMember(emotionsDic_, type, "emotionNameDic");
}

std::optional<std::string> EmotionManager::setTableLookup(const char* table, const std::string& key)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Searches types 0 to 3 in that order, and the first hit wins; a type numbered above 3 is
    // never searched.
    for (unsigned type = 0; type <= 3; ++type) {
        if (auto found = stringAt(setMember(emotionsDic_, type, table), key)) return found;
    }
    return std::nullopt;
}

std::optional<std::string> EmotionManager::getEmotionNameForKey(const std::string& shortcut)
{
    return setTableLookup("emotionNameDic", shortcut);
}

std::optional<std::string> EmotionManager::getEmotionShortCutValueForKey(const std::string& tip)
{
    return setTableLookup("emotionShortCutDic", tip);
}

std::optional<std::string> EmotionManager::getEmotionDictValueForKey(const std::string& shortcut)
{
    return setTableLookup("emotionDic", shortcut);
}

// This is a reverse lookup: it finds the first shortcut whose emotionDic value equals `imagePath`,
// then looks up the name of that shortcut in the same type's emotionNameDic.
std::optional<std::string> EmotionManager::getEmotionNameForShortCutStr(const std::string& imagePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (unsigned type = 0; type <= 3; ++type) {
        const base::Value dic = setMember(emotionsDic_, type, "emotionDic");
        if (!dic.is_object()) continue;
        for (const auto& [shortcut, path] : dic.items()) {
            if (path.is_string() && path.get<std::string>() == imagePath) {
                // The search stops at the first matching path even when that type has no name for
                // the shortcut, so later types are not tried.
                return stringAt(setMember(emotionsDic_, type, "emotionNameDic"), shortcut);
            }
        }
    }
    return std::nullopt;
}

base::Value EmotionManager::getDefaultEmotionList()
{
    // The default tables are returned as copies taken under the lock.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return defaultEmotionList_;
}

base::Value EmotionManager::getDefaultEmotionDict()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return defaultEmotionDic_;
}

base::Value EmotionManager::getDefaultEmotionShortCutDic()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return defaultEmotionShorCutDic_;
}

base::Value EmotionManager::getDefaultEmotionNameDic()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return defaultEmotionNameDic_;
}
