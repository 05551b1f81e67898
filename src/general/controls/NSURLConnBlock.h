#pragma once
#include "base/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A one-shot download that hands the received bytes to a completion block.
// The download runs on a worker; its callbacks and the block run on the main
// queue (the GUI thread). A process-wide list keeps every running download
// alive until it ends, so nobody has to hold it.
//
// Completion value: {"ResultData": the bytes (binary), "UrlStr": the address}
// when the connection finished, an empty object when it finished without a
// byte, none when it failed. The HTTP status is not looked at: an error
// page's body comes like any other. From a host other than the service's
// file server a reply past the picture limit (PictureDownloadLimit) fails.
class NSURLConnBlock : public std::enable_shared_from_this<NSURLConnBlock> {
public:
    using FinishCallBackBlock = std::function<void(const std::optional<base::Value>& result)>;
    static constexpr double kTimeout = 60;

    // Starts a download of the unchanged address and returns at once. Any
    // thread; the block runs on the main queue.
    static void requestImageWithUrlStr(const std::string& urlStr, FinishCallBackBlock finishCallBackBlock);

    // The connection's callbacks (main queue).
    void connectionDidReceiveData(const std::string& data);
    void connectionDidFinishLoading();
    void connectionDidFailWithError(const std::string& error);

    const std::string& urlStr() const { return urlStr_; }
    const std::optional<std::string>& resultData() const { return resultData_; }

    // Downloads started and not ended yet.
    static size_t runningCount();

private:
    NSURLConnBlock(std::string urlStr, FinishCallBackBlock block);
    void finish(const std::optional<base::Value>& result);

    std::string urlStr_;
    std::optional<std::string> resultData_;  // made with the first bytes
    FinishCallBackBlock finishCallBackBlock_;
};
