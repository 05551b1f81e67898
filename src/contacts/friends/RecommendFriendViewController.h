#pragma once
#include "app/navigation/ZarvoViewController.h"

// A plain screen with nothing of its own (the recommended friends have no
// content in this client).
class RecommendFriendViewController : public ZarvoViewController {
    Q_OBJECT
public:
    explicit RecommendFriendViewController(QWidget* parent = nullptr) : ZarvoViewController(parent) {
        setObjectName("RecommendFriendViewController");
    }
};
