/*
 * Keeps every recorded alert in show order as shared records. The alert holds the same pointer and
 * writes the clicked index and tag into it later.
 */
#include "toolkit/alerts/AlertRecorder.h"

namespace toolkit {

AlertRecorder& AlertRecorder::shared() {
    static AlertRecorder r;
    return r;
}

std::shared_ptr<AlertRecord> AlertRecorder::record(AlertRecord record) {
    records_.push_back(std::make_shared<AlertRecord>(std::move(record)));
    return records_.back();
}

std::vector<std::shared_ptr<AlertRecord>> AlertRecorder::open() const {
    std::vector<std::shared_ptr<AlertRecord>> out;
    for (const auto& r : records_)
        if (r->isOpen()) out.push_back(r);
    return out;
}

std::shared_ptr<AlertRecord> AlertRecorder::last() const {
    return records_.empty() ? nullptr : records_.back();
}

void AlertRecorder::clear() {
    records_.clear();
}

}  // namespace toolkit
