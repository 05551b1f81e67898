#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "app/registry/ClassInfo.h"

#include "base/Value.h"

#include <string>

#include "input/bar/ZarvoMsgBaseVCDelegate.h"
#include "input/panels/MessageComposingScreen.h"

// The base of a screen that composes one message of a registered type (the
// map screens derive from it) and hands it to its chat screen through the
// delegate. The registry accepts a message-screen class only when it is
// this class or derives from it. The input bar's "+" panel reaches it as a
// message-composing screen and makes itself the delegate.
class ZarvoMsgBaseVC : public ZarvoViewController, public MessageComposingScreen {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "ZarvoMsgBaseVC";

    explicit ZarvoMsgBaseVC(QWidget* parent = nullptr);

    // This class as the registries know it; a derived screen describes
    // itself with this as its superclass.
    static ClassPtr classInfo();

    // The conversation.
    const std::string& jid() const { return jid_; }
    void setJid(const std::string& jid) { jid_ = jid; }
    // Free-form input of the screen.
    const base::Value& infoDic() const { return infoDic_; }
    void setInfoDic(base::Value info) { infoDic_ = std::move(info); }
    ZarvoMsgBaseVCDelegate* delegate() const { return delegate_; }
    // Not owned: the chat screen under this one outlives it.
    void setDelegate(ZarvoMsgBaseVCDelegate* delegate) { delegate_ = delegate; }
    void setMessageDelegate(ZarvoMsgBaseVCDelegate* delegate) override { setDelegate(delegate); }

private:
    std::string jid_;
    base::Value infoDic_;
    ZarvoMsgBaseVCDelegate* delegate_ = nullptr;
};
