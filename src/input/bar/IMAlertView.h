#pragma once
#include "toolkit/alerts/AlertView.h"
#include "toolkit/screens/ViewController.h"

#include <QImage>
#include <QPointer>

#include <string>

// An alert that carries one compressed video between the compression and
// the user's answer: the capture screen, the output file, its size text,
// its length and its thumbnail.
class IMAlertView : public toolkit::AlertView {
    Q_OBJECT
public:
    using toolkit::AlertView::AlertView;

    QPointer<toolkit::ViewController> picker;
    std::string videoOutPath;
    std::string fileSizeStr;
    float videoDuration = 0;
    QImage thumbImage;
};
