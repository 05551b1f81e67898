/*
 * Maps file names to kinds and kinds to bundled icon images. `extensionOf` takes the text after
 * the last dot. `getFileTypeByFileExtension` looks that text up case-insensitively in a fixed
 * table. `getFileIconWihtExtension` loads the icon for the kind, and builds the audio icon once by
 * painting a play mark onto its card.
 */
#include "chat/cells/file/FileIconTools.h"

#include "general/categories/UIImageBrom.h"

#include <QPainter>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// One table row: a lower-case extension and its kind. Lookup stops at the first match, and each
// extension appears only once.
struct KindEntry {
    const char* extension;
    int kind;
};

// In the order the kinds are tested.
constexpr KindEntry kKinds[] = {
    {"doc", FileIconTools::kWord},        {"docx", FileIconTools::kWord},        {"xlsx", FileIconTools::kSpreadsheet},
    {"cvs", FileIconTools::kSpreadsheet}, {"html", FileIconTools::kWebPage},     {"htm", FileIconTools::kWebPage},
    {"png", FileIconTools::kImage},       {"jpg", FileIconTools::kImage},        {"jpeg", FileIconTools::kImage},
    {"gif", FileIconTools::kImage},       {"mp3", FileIconTools::kAudio},        {"wav", FileIconTools::kAudio},
    {"caf", FileIconTools::kAudio},       {"aif", FileIconTools::kAudio},        {"ppt", FileIconTools::kPresentation},
    {"pdf", FileIconTools::kPdf},         {"txt", FileIconTools::kText},         {"mp4", FileIconTools::kVideo},
    {"m4v", FileIconTools::kVideo},       {"zip", FileIconTools::kArchive},      {"rar", FileIconTools::kArchive},
};

// `kUnknown`, and any value outside the enum, gets the unknown icon.
const char* iconName(int kind) {
    switch (kind) {
    case FileIconTools::kAudio: return "chat_files_music.png";
    case FileIconTools::kVideo: return "chat_files_video.png";
    case FileIconTools::kArchive: return "chat_files_zip.png";
    case FileIconTools::kWebPage: return "chat_files_html.png";
    case FileIconTools::kWord: return "chat_files_word.png";
    case FileIconTools::kSpreadsheet: return "chat_files_excel.png";
    case FileIconTools::kPresentation: return "chat_files_ppt.png";
    case FileIconTools::kPdf: return "chat_files_pdf.png";
    case FileIconTools::kImage: return "chat_files_image.png";
    case FileIconTools::kText: return "chat_files_txt.png";
    default: return "chat_files_unknow.png";
    }
}

QImage audioIcon() {
    const QImage card = UIImageBrom::imageWithName(iconName(FileIconTools::kAudio));
    const QImage mark = UIImageBrom::imageWithName("aio_sm_music_icon_start.png");
    // The output matches the card's pixel size and ratio and is filled white first, so transparent
    // parts of the card come out white.
    QImage out(card.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(card.devicePixelRatio());
    out.fill(Qt::white);
    QPainter painter(&out);
    // Painting in device-independent units keeps the 35 x 35 mark centred at any pixel ratio.
    // Example: a 60 x 60 card puts the mark at (12.5, 12.5).
    const QSizeF size = card.deviceIndependentSize();
    painter.drawImage(QRectF(QPointF(0, 0), size), card);
    painter.drawImage(QRectF((size.width() - 35) / 2, (size.height() - 35) / 2, 35, 35), mark);
    return out;
}

}  // namespace

int FileIconTools::getFileTypeByFileExtension(const std::string& extension) {
    std::string lower = extension;
    // The `unsigned char` parameter keeps `tolower` defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const KindEntry& entry : kKinds)
        if (lower == entry.extension) return entry.kind;
    return kUnknown;
}

QImage FileIconTools::getFileIconWihtExtension(const std::string& extension) {
    const int kind = getFileTypeByFileExtension(extension);
    if (kind == kAudio) {
        // Built on the first audio request and reused after that; each call returns a copy of that
        // image.
        static const QImage audio = audioIcon();
        return audio;
    }
    return UIImageBrom::imageWithName(iconName(kind));
}

std::string FileIconTools::extensionOf(const std::string& fileName) {
    // A dot before the last slash or backslash belongs to a folder. So "a.b/c" has no extension,
    // "x." gives an empty one, and "archive.tar.gz" gives "gz".
    const size_t slash = fileName.find_last_of("/\\");
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot + 1);
}
