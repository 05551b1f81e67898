#include "service/RedPacketPages.h"

#include "service/RecordedRequest.h"
#include "service/StandInResponse.h"
#include "service/StandInService.h"

#include <string>

void RedPacketPages::install() {
    // The handler ignores the request, so query parameters such as id or sign are neither checked
    // nor used in the page.
    service_.setHandler("GET", kOpenPage, [](const RecordedRequest&) {
        // A card on the overlay's half-transparent backdrop; nothing of the
        // request is echoed into the page.
        return StandInResponse::bytes(
            std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                        "<meta name=\"viewport\" content=\"width=device-width\"><title>红包</title>"
                        "<style>body{margin:0;background:transparent;font-family:sans-serif}"
                        ".card{margin:80px 16px;padding:24px;border-radius:12px;background:#D84E43;color:#FFE2B1;"
                        "text-align:center}.card h1{font-size:22px}.card a{display:block;margin-top:24px;"
                        "padding:10px;border-radius:6px;background:#FFE2B1;color:#D84E43;text-decoration:none}"
                        "</style></head><body><div class=\"card\"><h1>恭喜发财，大吉大利</h1>"
                        "<a id=\"close\" href=\"") +
                kCloseCallback + "\">关闭</a></div></body></html>",
            "text/html; charset=utf-8");
    });
}
