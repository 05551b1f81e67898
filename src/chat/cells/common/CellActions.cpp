/*
 * Handles menus and links in the same way for message cells. applyMenu installs a cell kind's menu
 * list on the bubble, and perform routes a chosen entry to the clipboard or to the cell's
 * delegate. forwardCopy builds the message handed on for forwarding, and openInBrowser pushes the
 * in-app browser.
 */
#include "chat/cells/common/CellActions.h"

#include "app/web/ZarvoWebView.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "general/bubble/MenuImageView.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

void CellActions::applyMenu(MenuImageView* bubble, BubbleMenuLists::Cell kind, bool textHasImages) {
    const BubbleMenu menu = BubbleMenuLists::forCell(kind, textHasImages);
    bubble->setMenuActionTypeList(menu.list);
    bubble->setCanShowMenu(menu.canShowMenu);
}

void CellActions::perform(int type, ZarvoMsgBaloonBaseCell& cell, const MessagePtr& forwarded) {
    const MessagePtr& message = cell.message();
    // A cell without a message ignores every entry.
    if (!message) return;
    switch (type) {
    case MenuImageView::kCopy:
        // Copies the raw message body, not any parsed part of it.
        cell.backView()->setClipboardWitxthText(QString::fromStdString(message->message));
        break;
    case MenuImageView::kForward:
        // Without a delegate, forwarding, deletion and withdrawal all do nothing.
        if (cell.delegate()) cell.delegate()->processEvent(type, forwarded ? forwarded : message);
        break;
    case MenuImageView::kDelete:
    case MenuImageView::kWithdraw:
        if (cell.delegate()) cell.delegate()->processEvent(type, message);
        break;
    default: break;
    }
}

MessagePtr CellActions::forwardCopy(const std::string& text, const std::string& extend, int32_t type) {
    // A fresh message with only these three fields set; every other field keeps Message's
    // defaults.
    auto copy = std::make_shared<Message>();
    copy->message = text;
    copy->extendInformation = extend;
    copy->messageType = type;
    return copy;
}

bool CellActions::openInBrowser(toolkit::ViewController* screen, const std::string& url) {
    toolkit::NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    // With no screen or no navigation controller, nothing is pushed.
    if (!navigation) return false;
    auto* browser = new ZarvoWebView;
    browser->setUrl(url);
    navigation->pushViewController(browser, true);
    return true;
}
