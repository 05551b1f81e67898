/*
 * Downloads an address once. Each download is a shared object kept in a process-wide,
 * mutex-guarded set from start to finish. The HTTP reply arrives on the main queue and is turned
 * into the connection callbacks. `finish` runs the completion block, then removes the download
 * from the set.
 */
#include "general/controls/NSURLConnBlock.h"

#include "general/markup/MarkupServices.h"
#include "general/markup/PictureFetcher.h"
#include "general/markup/SessionFacts.h"
#include "im/service/PictureDownloadLimit.h"

#include "base/HttpClient.h"
#include "base/MainQueue.h"

#include <QString>

#include <mutex>
#include <set>

namespace {

// The mutex is needed because downloads can start on any thread while the main queue ends them.
struct Running {
    std::mutex mutex;
    std::set<std::shared_ptr<NSURLConnBlock>> downloads;
};

Running& running()
{
    static Running list;
    return list;
}

}  // namespace

NSURLConnBlock::NSURLConnBlock(std::string urlStr, FinishCallBackBlock block)
    : urlStr_(std::move(urlStr)), finishCallBackBlock_(std::move(block))
{
}

void NSURLConnBlock::requestImageWithUrlStr(const std::string& urlStr, FinishCallBackBlock finishCallBackBlock)
{
    // Plain `new` is used because the constructor is private, which `make_shared` cannot reach.
    std::shared_ptr<NSURLConnBlock> download(new NSURLConnBlock(urlStr, std::move(finishCallBackBlock)));
    {
        std::lock_guard<std::mutex> lock(running().mutex);
        // The download is registered before the request goes out, so `runningCount` includes it
        // for its whole life.
        running().downloads.insert(download);
    }
    base::HttpRequest request;
    request.url = urlStr;
    request.timeout = kTimeout;
    // A host other than the service's file server is one a sender chose: no
    // more than a picture's worth comes from it.
    if (!PictureFetcher::isOnFileRoot(QString::fromStdString(urlStr),
                                      QString::fromStdString(MarkupServices::session()->innerFileHttpHost()))) {
        // Only hosts other than the service's file server get the picture size cap; the file
        // server's replies are unlimited.
        request.maxBodyBytes = PictureDownloadLimit::bytes();
    }
    base::HttpClient::shared().sendAsync(request, base::MainQueue::shared(), [download](const base::HttpResponse& reply) {
        if (!reply.error.empty()) {
            download->connectionDidFailWithError(reply.error);
            return;
        }
        // An empty body skips the data callback, so `resultData_` stays empty and the result is an
        // empty object.
        if (!reply.body.empty()) download->connectionDidReceiveData(reply.body);
        download->connectionDidFinishLoading();
    });
}

void NSURLConnBlock::connectionDidReceiveData(const std::string& data)
{
    if (!resultData_) resultData_.emplace();
    resultData_->append(data);
}

void NSURLConnBlock::connectionDidFinishLoading()
{
    base::Value result = base::Value::object();
    if (resultData_) {
        // Both keys are set only when bytes came; the address travels with the data.
        result["ResultData"] = base::Value::binary(base::Bytes::container_type(resultData_->begin(), resultData_->end()));
        result["UrlStr"] = urlStr_;
    }
    finish(result);
}

void NSURLConnBlock::connectionDidFailWithError(const std::string&)
{
    // The HTTP client has logged why.
    finish(std::nullopt);
}

void NSURLConnBlock::finish(const std::optional<base::Value>& result)
{
    // The local owner keeps this object alive through the erase below, which may drop the set's
    // reference.
    std::shared_ptr<NSURLConnBlock> self = shared_from_this();
    if (finishCallBackBlock_) finishCallBackBlock_(result);
    std::lock_guard<std::mutex> lock(running().mutex);
    // Erasing after the block means the download still counts as running while its block runs.
    running().downloads.erase(self);
}

size_t NSURLConnBlock::runningCount()
{
    std::lock_guard<std::mutex> lock(running().mutex);
    return running().downloads.size();
}
