#pragma once

// The chat layer's classes in the process's ClassCatalog, where the
// message-type registry finds them by name.
//
// How a cell class is added (a message cell in src/chat/cells/, a location
// cell in src/chat/location/):
// 1. Derive it from ZarvoMsgBaloonBaseCell (a text-like plain cell from
//    ChatTextCell) and give it the class operations of that contract.
// 2. Describe it once, under the name the start-up table uses for it:
//        ClassPtr RedPackCell::classInfo() {
//            static const ClassPtr cls = MsgCellClass::describe<RedPackCell>("RedPackCell");
//            return cls;
//        }
// 3. List RedPackCell::classInfo() in its folder's list
//    (MessageCellClasses::all() or LocationCellClasses::all()).
// That is all: enterAll() enters it under its name, and the registry, which
// recorded the start-up's descriptor of that name at launch, takes the real
// class in its place, whether it is entered before the start-up
// registration or after it. A message screen class (derived from
// ZarvoMsgBaseVC) is described with a ClassInfo whose superclass is
// ZarvoMsgBaseVC::classInfo() and listed the same way.
class ChatCellCatalog {
public:
    ChatCellCatalog() = delete;

    // Enters the base classes and every listed class of the chat layer; may
    // be called again (a class entered again replaces itself).
    static void enterAll();
};
