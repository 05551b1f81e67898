#pragma once
#include <QObject>
#include <QString>

#include <string>

// A run of the application that shows itself without a user: it saves
// pictures of the login screen, the main tabs, the in-app browser and, after
// a message came, the chat tab into a folder as they come, prints when the
// user is signed in and every message that arrives (never a password, key or
// cookie), and can end after the first message. The README's demonstration drives the client this way on
// the offscreen platform; with a display it runs the same beside the user.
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
    enum class Step { WaitLogin, WaitMainTabs, WaitBrowser, Done };
    void tick();
    void save(const QString& name);
    void showMessageTab();

    QString folder_;
    bool exitAfterMessage_;
    Step step_ = Step::WaitLogin;
    double since_ = 0;
    bool signedInPrinted_ = false;
};
