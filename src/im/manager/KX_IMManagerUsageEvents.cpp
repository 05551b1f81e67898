// Usage events: timings of the manager's network steps, gathered in a list
// and uploaded as JSON to the service's collector on "sendLogQueue".
#include "im/manager/KX_IMManager.h"

#include "im/service/ImHttp.h"

#include "base/Logger.h"

using base::Value;

namespace {

constexpr const char* kProductTag = "pirun_iphone";

}  // namespace

Value KX_IMManager::makeLogEvent(const std::string& description, int32_t eventId, int32_t eventType,
                                 const Value& eventValue) const {
    Value data = Value::object();
    data["p"] = kProductTag;
    data["v"] = appVersion_;
    data["d"] = description;
    data["t"] = eventType;
    if (!eventValue.is_null()) data["o"] = eventValue;
    if (auto user = const_cast<KX_IMManager*>(this)->getLastUserName()) data["u"] = *user;
    Value record = Value::object();
    record["etype"] = 4;
    record["eid"] = eventId;
    record["edata"] = data.dump();
    record["edatatype"] = eventType;
    record["c_time"] = clock_->now();
    return record;
}

Value KX_IMManager::addLogEventWithDescription(const std::string& description, int32_t eventId, int32_t eventType,
                                               const Value& eventValue) {
    Value record = makeLogEvent(description, eventId, eventType, eventValue);
    std::lock_guard<std::mutex> lock(cacheMutex_);
    logsArray_.push_back(record);
    return record;
}

Value KX_IMManager::addDevLogEventWithDescription(const std::string& description, int32_t eventId,
                                                  int32_t eventType, const Value& eventValue) {
    Value record = makeLogEvent(description, eventId, eventType, eventValue);
    std::lock_guard<std::mutex> lock(cacheMutex_);
    devLogsArray_.push_back(record);
    return record;
}

Value KX_IMManager::takeLogEvents() {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    Value events = std::move(logsArray_);
    logsArray_ = Value::array();
    return events;
}

Value KX_IMManager::logEvents() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return logsArray_;
}

void KX_IMManager::sendLogHttpWithEvents(const Value& events) {
    if (!events.is_array() || events.empty()) return;
    runOn(kSendLogQueue, [events](KX_IMManager& self) {
        self.uploadLogEvents(events, self.serviceAddresses().usageCollector);
    });
}

void KX_IMManager::sendDevLogHttpWithEvents(const Value& events) {
    if (!events.is_array() || events.empty()) return;
    runOn(kSendLogQueue, [events](KX_IMManager& self) {
        self.uploadLogEvents(events, self.serviceAddresses().devCollector);
    });
}

void KX_IMManager::uploadLogEvents(const Value& events, const std::string& collector) {
    Value header = Value::object();
    header["p"] = kProductTag;
    header["u"] = getLastUserName().value_or("");
    header["v"] = appVersion_;
    Value inner = Value::object();
    inner["header"] = header;
    inner["events"] = events;
    Value outer = Value::object();
    outer["t"] = "iOS";
    outer["v"] = "1";
    outer["text"] = inner.dump();
    base::HttpResponse response =
        http_->send(ImHttp::postJsonUtf8(ImServiceAddresses::join(collector, "c"), outer.dump(4)));
    // The events sent were taken out of the list when the upload was queued:
    // those recorded meanwhile stay for the next upload, whatever the answer.
    if (!response.error.empty() || response.status != 200) {
        BLOG(Info, "usage events not uploaded: " << (response.error.empty() ? std::to_string(response.status)
                                                                            : response.error));
    }
}
