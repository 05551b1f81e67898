/*
 * Keeps the registered types in an ordered set behind one mutex, so additions and queries may come
 * from any thread; lists come out ascending.
 */
#include "im/platform/MessageTypeSet.h"

void MessageTypeSet::add(int messageType) {
    std::lock_guard<std::mutex> lock(mutex_);
    types_.insert(messageType);
}

bool MessageTypeSet::hasCellClassForMessageType(int messageType) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return types_.count(messageType) > 0;
}

std::vector<int> MessageTypeSet::getSupportMsgTypeList() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {types_.begin(), types_.end()};
}
