/*
 * Makes code cameras from a factory installed through setFactory, else a QtCodeCamera on the
 * default video input. A mutex guards the stored factory.
 */
#include "profile/qrcode/CodeCamera.h"

#include "profile/qrcode/QtCodeCamera.h"

#include <QCameraDevice>
#include <QMediaDevices>

#include <mutex>

namespace {

std::mutex& factoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

CodeCamera::Factory& installedFactory()
{
    static CodeCamera::Factory factory;
    return factory;
}

}  // namespace

void CodeCamera::setFactory(Factory factory)
{
    std::lock_guard<std::mutex> lock(factoryMutex());
    installedFactory() = std::move(factory);
}

std::unique_ptr<CodeCamera> CodeCamera::makeDefault(QRCodeReader::Kinds kinds)
{
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        // Copied under the lock and called after release, so the factory runs without holding the
        // mutex.
        factory = installedFactory();
    }
    if (factory) return factory(kinds);
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // Without a camera device this yields null.
    if (device.isNull()) return nullptr;
    return std::make_unique<QtCodeCamera>(device, kinds);
}
