#pragma once

// One node of a CKLinkedList: the object (not owned: the list does not keep
// its objects alive), the next and the previous node.
template <class T>
struct LNode {
    T* object = nullptr;
    LNode* next = nullptr;
    LNode* previous = nullptr;
};
