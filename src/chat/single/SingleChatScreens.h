#pragma once
#include "app/seams/ChatScreens.h"
#include "chat/single/KeptChatLayouts.h"

#include <QPointer>

#include <memory>

class ImChatVC;
class QObject;

// The one-to-one chat screen as the shell opens it (search, URL links, the
// conversation list): an ImChatVC of the peer, of the "Chat" kind.
//
// After sign-in it keeps one spare screen with its views built (input bar,
// table, navigation items), made when the program has been idle for
// kIdleSeconds after sign-in or after a chat was opened. The next request
// binds the spare to its conversation instead of building a screen; a spare
// is never one a conversation has used, so nothing carries over. Without a
// ready spare a screen is built as the request comes.
//
// The texts laid out by the screens of the last few conversations are kept
// (KeptChatLayouts): a screen opened on one of them takes its records and
// lays out only what changed. They go at logout. Main thread only.
class SingleChatScreens : public ChatScreens {
public:
    // How long the program must have had no chat request before it builds
    // the spare (the project's clock).
    static constexpr double kIdleSeconds = 0.3;

    SingleChatScreens();
    ~SingleChatScreens() override;

    toolkit::ViewController* makeChatVC(const std::string& userId, const std::string& name) override;
    void prepareSpareChat() override;
    void dropSpareChat() override;

    // The spare waiting for the next request, if one is ready.
    ImChatVC* spareChat() const;
    const KeptChatLayouts& keptLayouts() const { return *keptLayouts_; }
    KeptChatLayouts& keptLayouts() { return *keptLayouts_; }

private:
    void scheduleSpare();
    void buildSpare();

    std::shared_ptr<KeptChatLayouts> keptLayouts_;
    bool keepSpare_ = false;
    QPointer<ImChatVC> spare_;
    // What the idle call is aimed at (dropped with it).
    std::unique_ptr<QObject> idleTarget_;
};
