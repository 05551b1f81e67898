/*
 * Builds the code viewer's HTML from the compiled-in template. page reads the template and checks
 * that its style sheet and script exist. fill then swaps each bracketed placeholder for one of
 * these: the snippet's escaped fields, the two file addresses or the line-number anchors. fileUrl
 * and baseUrl give the addresses the page links to and is loaded under. Nothing is kept between
 * calls.
 */
#include "chat/cells/code/SourceCodePage.h"

#include "im/payloads/PayloadJson.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace {

// Gives none when the dictionary is no object, lacks the key or holds null there. Any other value
// goes through PayloadJson::text, so a present member yields a string.
std::optional<QString> snippetMember(const base::Value& dic, const char* key) {
    if (!dic.is_object() || !dic.contains(key) || dic[key].is_null()) return std::nullopt;
    return QString::fromStdString(PayloadJson::text(dic, key));
}

std::optional<QString> readPageFile(const QString& path) {
    QFile file(path);
    // An unreadable template makes page return none.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString SourceCodePage::lineNumbers(const std::optional<QString>& code) {
    if (!code) return {};
    // Takes the count of line feeds plus carriage returns, plus one. "a\nb" gives 2 anchors, and
    // an empty but present code still gives 1.
    const qsizetype pieces = code->count(QLatin1Char('\n')) + code->count(QLatin1Char('\r')) + 1;
    QString anchors;
    for (qsizetype i = 1; i <= pieces; ++i)
        anchors += QStringLiteral("<a href=\"#L%1\" id=\"L%1\" rel=\"#L%1\"><i class=\"icon-link\"></i>%1</a>").arg(i);
    return anchors;
}

QString SourceCodePage::fill(const QString& templateText, const base::Value& dic, const QString& cssUrl,
                             const QString& jsUrl) {
    const std::optional<QString> code = snippetMember(dic, "Code");
    // A missing, null or empty "CodeStyle" all fall back to kDefaultStyle.
    QString style = snippetMember(dic, "CodeStyle").value_or(QString());
    if (style.isEmpty()) style = QString::fromLatin1(kDefaultStyle);
    const std::map<QString, QString> values = {
        {QStringLiteral("CSSFILE"), cssUrl},
        {QStringLiteral("JSFILE"), jsUrl},
        {QStringLiteral("CODETEXT"), code.value_or(QString()).toHtmlEscaped()},
        {QStringLiteral("CODETYPE"), snippetMember(dic, "CodeType").value_or(QString()).toHtmlEscaped()},
        {QStringLiteral("CODESTYLE"), style.toHtmlEscaped()},
        {QStringLiteral("CODELINENUMBER"), lineNumbers(code)},
    };
    // One pass over the template: a placeholder's text inside the code
    // stays as it is.
    static const QRegularExpression placeholder(QStringLiteral("\\[(CSSFILE|JSFILE|CODETEXT|CODETYPE|CODESTYLE|CODELINENUMBER)\\]"));
    QString page;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(templateText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        page += templateText.mid(from, match.capturedStart() - from);
        // at cannot throw here, because the pattern matches only the six keys that values holds.
        page += values.at(match.captured(1));
        from = match.capturedEnd();
    }
    page += templateText.mid(from);
    return page;
}

QString SourceCodePage::fileUrl(const QString& path) {
    // Compiled-in files are read through the "qrc" scheme, others by path.
    if (path.startsWith(QLatin1Char(':'))) return QStringLiteral("qrc") + path;
    // ":/codeview/application.css" becomes "qrc:/codeview/application.css". A relative path is
    // resolved against the current working directory.
    return QStringLiteral("file://") + QFileInfo(path).absoluteFilePath();
}

QString SourceCodePage::baseUrl() { return fileUrl(QString::fromLatin1(kResourceFolder)); }

std::optional<QString> SourceCodePage::page(const base::Value& dic) {
    const QString folder = QString::fromLatin1(kResourceFolder);
    const std::optional<QString> templateText = readPageFile(folder + QStringLiteral("applicationCode.html"));
    const QString css = folder + QStringLiteral("application.css");
    const QString js = folder + QStringLiteral("application.js");
    // The style sheet and script are only checked for existence and never read here; the page
    // links to them by address.
    if (!templateText || !QFileInfo::exists(css) || !QFileInfo::exists(js)) return std::nullopt;
    return fill(*templateText, dic, fileUrl(css), fileUrl(js));
}
