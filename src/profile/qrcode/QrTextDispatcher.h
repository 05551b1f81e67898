#pragma once
#include <QUrl>

#include <string>

// What a text read from a code leads to. Web pages (http and https) open in
// the in-app browser and the application's own links ("zarvo") go to the
// URL-scheme handler; the older "GroupId"/"MuserId" forms open their cards
// when the text forms no URL. A link of any other scheme is never handed to
// the system: like plain text, it is shown in the result alert.
class QrTextDispatcher {
public:
    enum class Kind { WebPage, AppLink, OtherScheme, GroupCard, UserCard, PlainText };

    QrTextDispatcher() = delete;

    static Kind classify(const std::string& text);
    // The URL a text forms (percent-escaped as a link would be); invalid
    // when it forms none with a scheme.
    static QUrl urlOf(const std::string& text);
    // The id after the seven-letter "GroupId"/"MuserId" form and its one
    // separator character.
    static std::string cardIdOf(const std::string& text);

    // A scanner's result: through the application's QR rules, which return
    // to the main tabs first.
    static void openScanned(const std::string& text);
    // A code found in a shown photo: screens are pushed on top of the
    // current stack, the group card without looking the group up.
    static void openFromPhoto(const std::string& text);
    // "提示" / "结果：<text>" / "确定".
    static void showResultAlert(const std::string& text);
};
