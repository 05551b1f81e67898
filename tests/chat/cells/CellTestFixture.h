#pragma once
// What the cell tests share: a fresh home, the stand-in service as the
// chat service (navigation, API and file server), the process's IM manager
// signed in as alice of "localhost" with her store (real SQLite) and her
// download folder, the message cells entered in the registry, and a chat
// screen (CellHostScreen) in a window that shows rows as the chat does.
#include "chat/cells/CellHostScreen.h"
#include "qtsupport/ScreenTest.h"
#include "service/StandInFileStore.h"
#include "service/StandInService.h"
#include "support/TempHome.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace celltest {

inline constexpr const char* kPeer = "bob@localhost";

// A message as the chat shows it.
MessagePtr makeMessage(int32_t type, int32_t direction, int32_t state, std::string body, std::string extend = {},
                   std::string id = {});
// Settles and waits, in real time, until `done` holds; false on time-out.
bool waitUntil(const std::function<bool()>& done, double seconds = 15);

class CellScreenTest : public qttest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A chat screen in a navigation controller in a new window, showing the rows.
    CellHostScreen* showChat(std::vector<MessagePtr> rows, int32_t chatType = 1, const QString& title = "Bob");
    // Users of the store: {"U": id, "N": name, "D": department}.
    void storeUsers(const std::vector<std::array<std::string, 3>>& users);
    std::string downloadFolder() const;
    // A file on the stand-in's file server at "<file root>/<path>"; its address.
    std::string serveFile(const std::string& path, const std::string& bytes);
    // The window of the last chat shown, drawn into build/screens/<name>.png.
    QString savePng(const QString& name);
    // Signs out and in again: the store is closed and opened afresh.
    void restartSession();

    std::unique_ptr<TempHome> home_;
    StandInService service_;
    std::unique_ptr<StandInFileStore> files_;
    toolkit::Window* window_ = nullptr;

private:
    void signIn();
};

}  // namespace celltest
