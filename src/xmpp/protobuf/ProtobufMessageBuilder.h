#pragma once
#include <google/protobuf/message_lite.h>

#include <memory>
#include <string_view>
#include <utility>

// The builder of one frame message. It owns the message under construction;
// setting a field through it marks the field present (also with its default
// value), clearing marks it absent. build() hands the message over only when
// it is complete (every required field present, every element of a repeated
// message field complete itself); buildPartial() without that check. Both
// leave the builder empty; a failed build() leaves it as it was.
template <class M>
class ProtobufMessageBuilder {
public:
    ProtobufMessageBuilder() : message_(std::make_unique<M>()) {}
    ProtobufMessageBuilder(ProtobufMessageBuilder&&) noexcept = default;
    ProtobufMessageBuilder& operator=(ProtobufMessageBuilder&&) noexcept = default;
    ProtobufMessageBuilder(const ProtobufMessageBuilder&) = delete;
    ProtobufMessageBuilder& operator=(const ProtobufMessageBuilder&) = delete;

    // A builder merged from `prototype`.
    static ProtobufMessageBuilder builderWithPrototype(const M& prototype) {
        ProtobufMessageBuilder builder;
        builder.mergeFrom(prototype);
        return builder;
    }
    // The shared default instance: every field absent.
    static const M& defaultInstance() { return M::default_instance(); }
    // Parses and checks completeness; nullptr when the bytes do not parse or
    // a required field is missing.
    static std::shared_ptr<const M> parseFrom(std::string_view bytes) {
        auto message = std::make_shared<M>();
        if (!message->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())) ||
            !message->IsInitialized())
            return nullptr;
        return message;
    }

    // Field access: reads, set_x(), clear_x(), add_x() of the message.
    M* operator->() { return message_.get(); }
    const M* operator->() const { return message_.get(); }
    M& message() { return *message_; }
    const M& message() const { return *message_; }

    bool isInitialized() const { return message_->IsInitialized(); }

    // Copies each field present in `other` (overwriting), appends its list
    // elements and its unrecognised fields. The default instance changes
    // nothing.
    ProtobufMessageBuilder& mergeFrom(const M& other) {
        if (&other != &M::default_instance())
            message_->MergeFrom(other);
        return *this;
    }
    ProtobufMessageBuilder& clear() {
        message_->Clear();
        return *this;
    }
    ProtobufMessageBuilder clone() const { return builderWithPrototype(*message_); }

    std::shared_ptr<const M> build() {
        if (!message_->IsInitialized())
            return nullptr;
        return buildPartial();
    }
    std::shared_ptr<const M> buildPartial() {
        std::shared_ptr<const M> built(std::exchange(message_, std::make_unique<M>()));
        return built;
    }

private:
    std::unique_ptr<M> message_;
};
