#pragma once
#include <QObject>
#include <QString>

#include <string>

// A run of the application that shows itself without a user: it saves
// pictures of the login screen, the main tabs and the in-app browser into a
// folder as they come, prints when the user is signed in and every message
// that arrives (never a password, key or cookie). When the first message
// comes, it saves the chat tab with the sender's conversation, opens the chat
// by clicking that row as a user would, answers through the chat's input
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
    // Seconds after a message before the chat tab is saved (its list
    // rebuilds half a second after the news).
    static constexpr double kMessageTabDelay = 1.5;
    enum class Step { WaitLogin, WaitMainTabs, WaitBrowser, WaitMessage, WaitMessageTab, WaitChat, WaitAnswerTaken, Done };
    static constexpr const char* kAnswer = "收到，谢谢 bob！";
    void tick();
    void save(const QString& name);
    // Shows the chat tab; false while its list has no row for the sender.
    bool showMessageTab();
    // Opens the chat with the sender of the first message by clicking its
    // row in the chat tab; false when there is no such row.
    bool openChat();
    // Ends the run with a message, exiting with `code` when asked to.
    void finish(const std::string& text, int code);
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
