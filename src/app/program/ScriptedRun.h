#pragma once
#include <QObject>
#include <QString>

#include <string>

// A run of the application that shows itself without a user: it saves
// pictures of the login screen, the main tabs and the in-app browser into a
// folder as they come, prints when the user is signed in and every message
// that arrives (never a password, key or cookie). When the first message
// comes, it opens the chat with its sender, answers through the chat's input
// bar as a user types, saves a picture of the chat once the service took
// the answer, and prints it; it can end then. The README's demonstration
// drives the client this way on the offscreen platform; with a display it
// runs the same beside the user, whose window stays usable.
class ScriptedRun : public QObject {
    Q_OBJECT
public:
    ScriptedRun(QString screensFolder, bool exitAfterMessage, QObject* parent = nullptr);
    ~ScriptedRun() override;

    void start();

private:
    enum class Step { WaitLogin, WaitMainTabs, WaitBrowser, WaitMessage, WaitChat, WaitAnswerTaken, Done };
    static constexpr const char* kAnswer = "收到，谢谢 bob！";
    void tick();
    void save(const QString& name);
    // The chat with the sender of the first message, on top of the main tabs.
    void openChat();
    // Types the answer into the open chat's input and sends it.
    bool answer();

    QString folder_;
    bool exitAfterMessage_;
    Step step_ = Step::WaitLogin;
    double since_ = 0;
    bool signedInPrinted_ = false;
    std::string peer_;
    std::string peerName_;
    std::string answerId_;
};
