#pragma once
#include <QString>

class QWidget;

// The viewers of received files that are not played: pictures (turned
// upright), plain text and source files, and HTML shown without scripts and
// without loading anything else. Each gives nothing when it cannot show the
// file.
class DocumentViews {
public:
    static QWidget* imageView(const QString& path, QWidget* parent);
    static QWidget* textView(const QString& path, QWidget* parent);
    static QWidget* htmlView(const QString& path, QWidget* parent);
};
