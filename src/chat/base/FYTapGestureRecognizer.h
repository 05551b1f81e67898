#pragma once
#include "base/Value.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include <QImage>
#include <QRectF>

#include <string>

// The tap recogniser the chat screens put on a text bubble that shows a
// picture; they know their own by this class and remove them before adding
// a new one. It carries the picture's facts and adds no behaviour.
class FYTapGestureRecognizer : public toolkit::TapGestureRecognizer {
    Q_OBJECT
public:
    using toolkit::TapGestureRecognizer::TapGestureRecognizer;

    std::string imageLink;
    base::Value userInfo;
    QImage image;
    int currentImageNum = 0;
    QRectF imageRect;
};
