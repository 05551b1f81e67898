#pragma once
#include <string>

// One picture of a chat's photo browser: its address (or the local path of
// a picture still being sent), its place among all pictures of the chat and
// the row of the message that shows it.
struct KXDisplayImage {
    std::string imagePath;
    int imageIndex = 0;
    int cellIndex = 0;
};
