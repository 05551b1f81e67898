#pragma once
#include "xmpp/peers/LNode.h"

#include "base/Logger.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A doubly linked list of objects it does not own (compared by identity).
// Nodes are allocated by the list and freed when removed and when the list
// is destroyed. Not thread-safe.
template <class T>
class CKLinkedList {
public:
    using Node = LNode<T>;

    CKLinkedList() = default;
    // A list of one node holding the object (initWithObject).
    explicit CKLinkedList(T* object) { pushBack(object); }
    static std::unique_ptr<CKLinkedList> listWithObject(T* object) {
        return std::make_unique<CKLinkedList>(object);
    }
    ~CKLinkedList() { removeAllObjects(); }
    CKLinkedList(const CKLinkedList&) = delete;
    CKLinkedList& operator=(const CKLinkedList&) = delete;

    // Append / prepend; a missing object is ignored (no node, nullptr).
    Node* pushBack(T* object) { return insertObjectBetweenNode(object, last_, nullptr); }
    void appendObject(T* object) { pushBack(object); }
    Node* addObject(T* object) { return pushBack(object); }
    Node* pushFront(T* object) { return insertObjectBetweenNode(object, nullptr, first_); }
    void prependObject(T* object) { pushFront(object); }

    // A new node between two adjacent nodes; no first node makes it the head,
    // no second node the tail.
    Node* insertObjectBetweenNode(T* object, Node* previous, Node* next) {
        if (!object)
            return nullptr;
        Node* node = new Node{object, next, previous};
        if (previous)
            previous->next = node;
        else
            first_ = node;
        if (next)
            next->previous = node;
        else
            last_ = node;
        ++size_;
        return node;
    }
    Node* insertObjectBeforeNode(T* object, Node* node) {
        return insertObjectBetweenNode(object, node ? node->previous : nullptr, node);
    }
    Node* insertObjectAfterNode(T* object, Node* node) {
        return insertObjectBetweenNode(object, node, node ? node->next : nullptr);
    }
    // A new node holding the given node's object.
    Node* pushNodeBack(const Node* node) { return node ? pushBack(node->object) : nullptr; }
    Node* pushNodeFront(const Node* node) { return node ? pushFront(node->object) : nullptr; }

    // Negative indexes count from the end; outside the list: nullptr.
    T* objectAtIndex(int64_t index) const {
        const int64_t count = size_;
        if (index < 0)
            index += count;
        if (index < 0 || index >= count)
            return nullptr;
        if (index > count / 2) {
            Node* node = last_;
            for (int64_t i = count - 1; i > index; --i)
                node = node->previous;
            return node->object;
        }
        Node* node = first_;
        for (int64_t i = 0; i < index; ++i)
            node = node->next;
        return node->object;
    }

    // Remove the tail / head and return its object; nullptr when empty.
    T* popBack() { return take(last_); }
    T* popFront() { return take(first_); }

    // Unlinks and frees a node of this list.
    void removeNode(Node* node) {
        if (!node)
            return;
        unlink(node);
        delete node;
    }
    // Removes the first node holding this very object.
    bool removeObjectEqualTo(const T* object) {
        for (Node* node = first_; node; node = node->next) {
            if (node->object == object) {
                removeNode(node);
                return true;
            }
        }
        return false;
    }
    void removeAllObjects() {
        Node* node = first_;
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        first_ = last_ = nullptr;
        size_ = 0;
    }
    bool containsObject(const T* object) const {
        for (Node* node = first_; node; node = node->next)
            if (node->object == object)
                return true;
        return false;
    }

    std::vector<T*> allObjects() const {
        std::vector<T*> out;
        out.reserve(size_);
        for (Node* node = first_; node; node = node->next)
            out.push_back(node->object);
        return out;
    }
    std::vector<T*> allObjectsReverse() const {
        std::vector<T*> out;
        out.reserve(size_);
        for (Node* node = last_; node; node = node->previous)
            out.push_back(node->object);
        return out;
    }

    uint32_t count() const { return size_; }
    uint32_t size() const { return size_; }
    uint32_t length() const { return size_; }

    T* firstObject() const { return first_ ? first_->object : nullptr; }
    T* lastObject() const { return last_ ? last_->object : nullptr; }
    T* top() const { return lastObject(); }
    T* secondLastObject() const { return last_ && last_->previous ? last_->previous->object : nullptr; }
    Node* firstNode() const { return first_; }
    Node* lastNode() const { return last_; }
    Node* first() const { return first_; }
    Node* last() const { return last_; }

    // Makes a node of this list the head, keeping the order of the others.
    void moveNodeToFront(Node* node) {
        if (!node || node == first_)
            return;
        unlink(node);
        node->previous = nullptr;
        node->next = first_;
        if (first_)
            first_->previous = node;
        else
            last_ = node;
        first_ = node;
        ++size_;
    }

    std::string description() const { return "CKLinkedList with " + std::to_string(size_) + " objects"; }
    void dumpList() const {
        for (Node* node = first_; node; node = node->next)
            BLOG(Debug, static_cast<const void*>(node));
    }

private:
    void unlink(Node* node) {
        if (node->previous)
            node->previous->next = node->next;
        else
            first_ = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            last_ = node->previous;
        node->next = node->previous = nullptr;
        --size_;
    }
    T* take(Node* node) {
        if (!node)
            return nullptr;
        T* object = node->object;
        removeNode(node);
        return object;
    }

    Node* first_ = nullptr;
    Node* last_ = nullptr;
    uint32_t size_ = 0;
};
