#pragma once
#include <QUrl>

#include <string>

// A URL by which a service page calls the application, read as the screens'
// filters read it: the absolute text split at every ":", the rest being the
// second piece (from just after the first colon to the next colon or the
// end), and the query as it stands (still encoded).
class CallbackUrl {
public:
    explicit CallbackUrl(const QUrl& url);

    const std::string& text() const { return text_; }
    // True when the text begins with "<scheme>://", in exactly that case.
    bool hasScheme(const char* scheme) const;
    std::string restLowerCased() const;
    std::string query() const;

private:
    std::string text_;
    std::string rest_;
};
