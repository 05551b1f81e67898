#pragma once
#include "general/markup/MessageFacts.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

// The four sample messages of the font size and colour screens: mine with
// my user name, received ones from "Zarvo团队".
struct AppearanceSample {
    MessageFacts message;
    QString nickName;
};

class AppearanceSamples {
public:
    AppearanceSamples() = delete;
    // The messages' texts in order (the third holds a line break).
    static std::vector<AppearanceSample> make(const std::vector<std::string>& texts);
    static std::vector<AppearanceSample> fontSamples();
    static std::vector<AppearanceSample> colourSamples();
    // The head image of a sample's sender.
    static QImage headOf(const AppearanceSample& sample);
};
