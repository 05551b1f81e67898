// The pack index: an XML document whose DEFAULTFACE names the pack, whose
// FACE elements give each emoticon's shortcut and tip, and whose FILE_ORG
// texts name the image files. Read event by event into the working tables.
#include "input/emotion/EmotionManager.h"

#include "input/common/PathText.h"
#include "input/common/PlainFileName.h"
#include "input/emotion/Emotion.h"

#include <QString>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Trimmed of white space, line breaks and control characters at both ends.
QString trimmedName(const QString& text)
{
    // Control characters count as junk too, so "\n  smile.png\t" trims to "smile.png".
    auto junk = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && junk(text[start])) ++start;
    while (end > start && junk(text[end - 1])) --end;
    return text.mid(start, end - start);
}

}  // namespace

void EmotionManager::clearWorkingTables()
{
    // shortcutForImagePathDic_ is left alone, so it gathers the images of every parse in this run.
    defaultEmotionDic_ = base::Value::object();
    defaultEmotionNameDic_ = base::Value::object();
    defaultEmotionShorCutDic_ = base::Value::object();
    defaultEmotionList_ = base::Value::array();
    currentEmotionName_.reset();
    tempArray_.clear();
    needStore_ = false;
}

std::string EmotionManager::hiResPath(const std::string& relativePath) const
{
    return Emotion::highResImageWithBaseFileName(relativePath, resourceRoot_, Emotion::screenFactor());
}

void EmotionManager::parseXMLData(std::string_view data)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Each parse starts from empty tables, so a failed parse leaves no earlier pack's entries
    // behind.
    clearWorkingTables();
    QXmlStreamReader reader(QByteArray(data.data(), qsizetype(data.size())));
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Reset on every start element, so only text before the next element inside FILE_ORG
            // can become an image name.
            needStore_ = reader.name() == QLatin1String("FILE_ORG");
            const auto attributes = reader.attributes();
            // A DEFAULTFACE with no attributes leaves the pack name as it was.
            if (reader.name() == QLatin1String("DEFAULTFACE") && !attributes.isEmpty()) {
                if (attributes.hasAttribute("emotionName")) {
                    currentEmotionName_ = attributes.value("emotionName").toString().toStdString();
                } else {
                    currentEmotionName_.reset();
                }
            } else if (reader.name() == QLatin1String("FACE") && !attributes.isEmpty()) {
                // A FACE with an empty shortcut leaves tempArray_ empty, so its FILE_ORG text is
                // ignored.
                tempArray_.clear();
                const std::string shortcut = attributes.value("shortcut").toString().toStdString();
                if (!shortcut.empty()) {
                    tempArray_.push_back(shortcut);
                    if (attributes.hasAttribute("tip")) {
                        const std::string tip = attributes.value("tip").toString().toStdString();
                        defaultEmotionNameDic_[shortcut] = tip;
                        defaultEmotionShorCutDic_[tip] = shortcut;
                    }
                }
            }
            break;
        }
        case QXmlStreamReader::Characters: {
            // Only a text following exactly one shortcut counts; further texts of the same FACE
            // are ignored.
            if (!needStore_ || tempArray_.size() != 1) break;
            const std::string name = trimmedName(reader.text().toString()).toStdString();
            // An image name is one file of the pack's image folder.
            if (name.empty() || !PlainFileName::isValid(name)) break;
            // Made relative to the resource root, e.g. prefix "Cats/Cats" and "smile.png" give
            // "Cats/Cats/smile.png".
            tempArray_.push_back(PathText::appendingPathComponent(currentPrefixPath_, name));
            break;
        }
        case QXmlStreamReader::EndElement: {
            // needStore_ stays set until the next start element, so the FACE's end may refile the
            // same pair; the check below keeps the list free of duplicates.
            if (!needStore_ || tempArray_.size() != 2) break;
            const std::string& shortcut = tempArray_[0];
            // Replaced by the high-resolution variant for the screen's factor.
            const std::string path = hiResPath(tempArray_[1]);
            defaultEmotionDic_[shortcut] = path;
            shortcutForImagePathDic_[path] = shortcut;
            if (std::find(defaultEmotionList_.begin(), defaultEmotionList_.end(), base::Value(path)) ==
                defaultEmotionList_.end()) {
                defaultEmotionList_.push_back(path);
            }
            break;
        }
        case QXmlStreamReader::EndDocument:
            // Set tables are filed under currentEmotionType_, replacing any earlier set of that
            // number.
            fileSetTables();
            break;
        default:
            break;
        }
    }
}

void EmotionManager::fileSetTables()
{
    base::Value set{{"emotionDic", defaultEmotionDic_},
                    {"emotionShortCutDic", defaultEmotionShorCutDic_},
                    {"emotionNameDic", defaultEmotionNameDic_},
                    {"emotionList", defaultEmotionList_}};
    // Null when the index named no pack.
    set["emotionName"] = currentEmotionName_ ? base::Value(*currentEmotionName_) : base::Value();
    emotionsDic_[currentEmotionType_] = std::move(set);
}

base::Value EmotionManager::buildRecord() const
{
    // The record holds the reverse map of every image parsed this run, not only this pack's.
    base::Value record{{kImagePathForShortcutKey, defaultEmotionDic_},
                       {kShortcutForImagePathKey, shortcutForImagePathDic_},
                       {kShortcutForNameKey, defaultEmotionShorCutDic_},
                       {kTipNameForShortCutKey, defaultEmotionNameDic_},
                       {kImagePathListKey, defaultEmotionList_}};
    // The package name key is left out when the index named no pack.
    if (currentEmotionName_) record[kPackageNameKey] = *currentEmotionName_;
    return record;
}
