/*
 * Hands out one-to-one chat screens and reuses a prebuilt spare when one is waiting. makeChatVC
 * binds a screen to the peer, shares keptLayouts_ with it and asks for the next spare.
 * scheduleSpare restarts a delayed call aimed at idleTarget_, and that call ends in buildSpare.
 * keepSpare_ gates both the scheduling and the building: prepareSpareChat sets it and
 * dropSpareChat clears it.
 */
#include "chat/single/SingleChatScreens.h"

#include "chat/single/ImChatVC.h"
#include "toolkit/core/DelayedCalls.h"

#include <QCoreApplication>
#include <QObject>

namespace {
constexpr const char* kSpareCallKey = "spareChat";
}

SingleChatScreens::SingleChatScreens() : keptLayouts_(std::make_shared<KeptChatLayouts>()) {}

SingleChatScreens::~SingleChatScreens() {
    // Widgets go only while the application is there; after it, nothing is
    // left to clean.
    if (!QCoreApplication::instance()) {
        (void)idleTarget_.release();
        return;
    }
    delete spare_.data();
}

toolkit::ViewController* SingleChatScreens::makeChatVC(const std::string& userId, const std::string& name) {
    ImChatVC* chat = nullptr;
    // A spare is handed out only if its view has never been loaded; otherwise a fresh screen is
    // built.
    if (spare_ && !spare_->isViewLoaded()) {
        chat = spare_.data();
        // Clearing the pointer hands the screen to the caller and lets scheduleSpare plan a
        // replacement.
        spare_.clear();
    } else {
        chat = new ImChatVC;
    }
    chat->setUserId(userId);
    chat->setName(name);
    chat->setStype("Chat");
    chat->keepLayoutsWith(keptLayouts_);
    scheduleSpare();
    return chat;
}

ImChatVC* SingleChatScreens::spareChat() const { return spare_.data(); }

void SingleChatScreens::prepareSpareChat() {
    keepSpare_ = true;
    scheduleSpare();
}

void SingleChatScreens::dropSpareChat() {
    keepSpare_ = false;
    if (idleTarget_) toolkit::DelayedCalls::cancel(idleTarget_.get(), kSpareCallKey);
    delete spare_.data();
    // The next account lays its texts out afresh.
    keptLayouts_->clear();
}

void SingleChatScreens::scheduleSpare() {
    if (!keepSpare_ || spare_) return;
    if (!idleTarget_) idleTarget_ = std::make_unique<QObject>();
    // Each request starts the idle wait again.
    toolkit::DelayedCalls::cancel(idleTarget_.get(), kSpareCallKey);
    toolkit::DelayedCalls::after(idleTarget_.get(), kIdleSeconds, [this] { buildSpare(); }, kSpareCallKey);
}

void SingleChatScreens::buildSpare() {
    // The delayed call can still fire after dropSpareChat, or after a spare already exists; in
    // both cases it does nothing.
    if (!keepSpare_ || spare_) return;
    auto* chat = new ImChatVC;
    chat->prepareAhead();
    spare_ = chat;
}
