/*
 * Checks and derives file names taken from peers' messages and links, so they can name a file in a
 * local folder. isPlain is the test. localName and inFolder fall back to a name built from the
 * message id. ofLink pulls a name out of an address, and plainExtension gives a short suffix.
 */
#include "chat/cells/common/PeerFileName.h"

#include <QUrl>
#include <QUrlQuery>

#include <cctype>

bool PeerFileName::isPlain(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    // The three-character string keeps the NUL. Names with "/", "\\" or NUL are rejected, and
    // together with the leading-dot test so are "." and "..".
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string PeerFileName::localName(const std::string& name, const std::string& messageId,
                                    const std::string& fallbackSuffix) {
    if (isPlain(name)) return name;
    std::string made;
    for (char c : messageId)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') made += c;
    if (made.empty()) made = "file";
    return made + fallbackSuffix;
}

std::optional<std::string> PeerFileName::inFolder(const std::optional<std::string>& folder, const std::string& name,
                                                  const std::string& messageId, const std::string& fallbackSuffix) {
    if (!folder || folder->empty()) return std::nullopt;
    const std::string local = localName(name, messageId, fallbackSuffix);
    // Adds a separator only when the folder lacks a trailing one.
    return folder->back() == '/' ? *folder + local : *folder + "/" + local;
}

std::string PeerFileName::ofLink(const std::string& link) {
    const QString text = QString::fromStdString(link);
    const QUrl url(text);
    const QString file = QUrlQuery(url.query()).queryItemValue("file", QUrl::FullyDecoded);
    QString path = file.isEmpty() ? url.path(QUrl::FullyDecoded) : file;
    // When no path is found, the text up to the first "?" is used. The last "/" segment is the
    // name, which is empty when the path ends in "/".
    if (path.isEmpty()) path = text.section('?', 0, 0);
    return path.section('/', -1).toStdString();
}

std::string PeerFileName::plainExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    // The suffix after the last dot must be 1 to 8 letters or digits. "a.tar.gz" gives ".gz",
    // while "a." and "a.pdf2x!" give none.
    if (dot == std::string::npos || dot + 1 >= name.size() || name.size() - dot - 1 > 8) return {};
    for (size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return {};
    return name.substr(dot);
}
