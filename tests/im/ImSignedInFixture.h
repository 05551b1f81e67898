#pragma once
#include "ImManagerFixture.h"

#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"

#include "xmpp/facade/XmppEventType.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// A manager signed in as "alice" without a server: the store open and the
// first sync run (remote key "K-alice", the per-user folders made), with the
// stand-in's file server installed at the file root.
class ImSignedInFixture : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        files_ = std::make_unique<StandInFileStore>(service_, ServicePaths::kFileRoot);
        files_->install();
        openStoreAs("alice");
        const size_t uploads = service_.requestCount(ServicePaths::kUsageUpload);
        raise(XmppEventRemoteKeyAndSystemTime, base::Value{{"RemoteKey", "K-alice"}, {"SystemTime", now()}});
        ASSERT_TRUE(waitUntil([&] { return service_.requestCount(ServicePaths::kUsageUpload) > uploads; }));
        settle();
        ASSERT_FALSE(manager_->imageCachePath().empty());
    }
    void TearDown() override {
        ImManagerFixture::TearDown();
        files_.reset();
    }

    // Bytes that read as a PNG of that size (its header only).
    static std::string pngOfSize(uint32_t width, uint32_t height, size_t padding = 64) {
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (uint32_t v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
        bytes += std::string(padding, '\x07');
        return bytes;
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = home_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<StandInFileStore> files_;
};
