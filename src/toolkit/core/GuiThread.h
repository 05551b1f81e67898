#pragma once

namespace toolkit {

// Widgets live on the GUI thread only. Entry points of the toolkit call
// requireGuiThread(); a call from any other thread is refused (logged and
// thrown as std::logic_error) instead of corrupting widget state. Work from a
// serial queue reaches widgets through the main queue.
bool isGuiThread();
void requireGuiThread(const char* where);

}  // namespace toolkit

#define TK_REQUIRE_GUI_THREAD() ::toolkit::requireGuiThread(__func__)
