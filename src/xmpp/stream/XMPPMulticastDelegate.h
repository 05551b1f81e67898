#pragma once
#include "base/DispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A list of delegates, each with the queue its reports run on. Reports are
// queued asynchronously; a delegate removed before its report runs is not
// called (a report already running finishes).
template <typename Delegate>
class XMPPMulticastDelegate {
public:
    void add(Delegate* delegate, base::QueuePtr queue) {
        if (!delegate || !queue) return;
        std::lock_guard<std::mutex> lock(mutex_);
        nodes_.push_back(std::make_shared<Node>(delegate, std::move(queue), true));
    }

    void remove(Delegate* delegate) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& node : nodes_) {
            if (node->delegate == delegate) node->alive = false;
        }
        nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                                    [&](const auto& n) { return n->delegate == delegate; }),
                     nodes_.end());
    }

    size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return nodes_.size();
    }

    // Calls f on every delegate, each on its queue.
    void invoke(const std::function<void(Delegate&)>& f) const {
        for (const auto& node : snapshot()) {
            node->queue->async([node, f] {
                if (node->alive) f(*node->delegate);
            });
        }
    }

    // Asks every delegate (each on its queue); once all have answered,
    // `done` runs on `doneQueue` with true when any answered true (or with
    // `whenNone` when there is no delegate).
    void ask(const std::function<bool(Delegate&)>& f, base::QueuePtr doneQueue,
             std::function<void(bool any, bool all)> done) const {
        auto nodes = snapshot();
        if (nodes.empty()) {
            doneQueue->async([done] { done(false, true); });
            return;
        }
        struct Tally {
            std::atomic<size_t> left;
            std::atomic<bool> any{false};
            std::atomic<bool> all{true};
        };
        auto tally = std::make_shared<Tally>();
        tally->left = nodes.size();
        for (const auto& node : nodes) {
            node->queue->async([node, f, tally, doneQueue, done] {
                if (node->alive) {
                    if (f(*node->delegate))
                        tally->any = true;
                    else
                        tally->all = false;
                }
                if (--tally->left == 0) {
                    const bool any = tally->any, all = tally->all;
                    doneQueue->async([done, any, all] { done(any, all); });
                }
            });
        }
    }

    // Runs f on each delegate in turn (each on its queue, the next one after
    // the previous one returned), then `done` on `doneQueue`.
    void chain(const std::function<void(Delegate&)>& f, base::QueuePtr doneQueue,
               std::function<void()> done) const {
        auto nodes = std::make_shared<std::vector<NodePtr>>(snapshot());
        step(nodes, 0, f, std::move(doneQueue), std::move(done));
    }

private:
    struct Node {
        Delegate* delegate;
        base::QueuePtr queue;
        std::atomic<bool> alive;
        Node(Delegate* d, base::QueuePtr q, bool a) : delegate(d), queue(std::move(q)), alive(a) {}
        Node(const Node&) = delete;
    };
    using NodePtr = std::shared_ptr<Node>;

    std::vector<NodePtr> snapshot() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return nodes_;
    }

    static void step(std::shared_ptr<std::vector<NodePtr>> nodes, size_t i,
                     std::function<void(Delegate&)> f, base::QueuePtr doneQueue,
                     std::function<void()> done) {
        if (i >= nodes->size()) {
            doneQueue->async(std::move(done));
            return;
        }
        NodePtr node = (*nodes)[i];
        node->queue->async([nodes, i, f, doneQueue, done, node] {
            if (node->alive) f(*node->delegate);
            step(nodes, i + 1, f, doneQueue, done);
        });
    }

    mutable std::mutex mutex_;
    std::vector<NodePtr> nodes_;
};
