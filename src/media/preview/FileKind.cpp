/*
 * Picks a file kind from the lowercased text after the last dot of the name by testing fixed
 * extension sets in turn: video, audio, PDF, image, HTML, then text, with Other for no match or no
 * extension. iconName maps each kind to an icon name, falling back to the unknown icon.
 */
#include "media/preview/FileKind.h"

#include <QFileInfo>
#include <QSet>
#include <QString>

FileKind FileKinds::kindOfFileName(const std::string& fileName) {
    // Example: "Clip.MP4" gives "mp4", "a.tar.gz" gives "gz", and "README" gives an empty suffix,
    // which matches no set.
    const QString ext = QFileInfo(QString::fromStdString(fileName)).suffix().toLower();
    // Function-local statics, built on the first call and reused.
    static const QSet<QString> video{"mp4", "mov", "m4v", "3gp", "avi", "mkv", "webm", "mpg", "mpeg"};
    static const QSet<QString> audio{"mp3", "m4a", "aac", "wav", "amr", "ogg", "oga", "opus", "flac", "wma"};
    static const QSet<QString> image{"jpg", "jpeg", "png", "gif", "bmp", "webp", "svg", "ico", "tif", "tiff"};
    static const QSet<QString> text{"txt",  "log", "md",  "csv", "json", "xml", "yml", "yaml", "ini", "conf",
                                    "c",    "cc",  "cpp", "cxx", "h",    "hpp", "m",   "mm",   "java", "kt",
                                    "swift", "py", "rb",  "go",  "rs",   "js",  "ts",  "css",  "sh",   "sql",
                                    "php",  "pl",  "lua", "cs",  "cmake", "properties", "plist", "strings"};
    if (video.contains(ext)) return FileKind::Video;
    if (audio.contains(ext)) return FileKind::Audio;
    if (ext == "pdf") return FileKind::Pdf;
    if (image.contains(ext)) return FileKind::Image;
    if (ext == "html" || ext == "htm" || ext == "xhtml") return FileKind::Html;
    if (text.contains(ext)) return FileKind::Text;
    return FileKind::Other;
}

const char* FileKinds::iconName(FileKind kind) {
    switch (kind) {
    case FileKind::Audio: return "media_file_icon_audio";
    case FileKind::Video: return "media_file_icon_video";
    case FileKind::Pdf: return "media_file_icon_pdf";
    case FileKind::Image: return "media_file_icon_image";
    case FileKind::Text: return "media_file_icon_text";
    case FileKind::Html: return "media_file_icon_html";
    case FileKind::Other: break;
    }
    // Reached for Other and for any value outside the listed kinds.
    return "media_file_icon_unknown";
}
