#pragma once
#include "base/Value.h"

#include <QString>

#include <optional>

// The page of the code viewer: the template "applicationCode.html" filled
// with the snippet. The code, its language and its style are escaped for
// HTML, so a snippet shows literally and runs nothing; the style sheet and
// the script are the application's own files, linked by their addresses.
class SourceCodePage {
public:
    static constexpr const char* kDefaultStyle = "white";
    // Where the page's files are compiled in.
    static constexpr const char* kResourceFolder = ":/codeview/";

    SourceCodePage() = delete;

    // The template with every placeholder filled; the template as read
    // (none when it is missing).
    static QString fill(const QString& templateText, const base::Value& sourceCodeDic, const QString& cssUrl,
                        const QString& jsUrl);
    // The filled page of the application's own template, or none when its
    // files are missing.
    static std::optional<QString> page(const base::Value& sourceCodeDic);
    // One anchor per line: the code split at every line feed and every
    // carriage return; no code at all gives none.
    static QString lineNumbers(const std::optional<QString>& code);
    // The address a page refers to one of its files by.
    static QString fileUrl(const QString& path);
    // The base address the page is loaded under (its files' folder).
    static QString baseUrl();
};
