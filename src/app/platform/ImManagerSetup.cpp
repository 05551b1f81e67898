/*
 * Builds the IM manager's dependencies and installs them together with the message model's text
 * measurer and the markup layer's session facts.
 */
#include "app/platform/ImManagerSetup.h"

#include "app/platform/AppSettings.h"
#include "app/platform/ZarvoImApplication.h"
#include "app/registry/ZarvoMessageManager.h"

#include "general/categories/TextSizeMeasurer.h"
#include "general/markup/ImManagerSessionFacts.h"
#include "general/markup/MarkupServices.h"

#include "im/model/Message.h"
#include "im/platform/QtImGraphics.h"

#include "toolkit/core/Screen.h"

KX_IMManager::Dependencies ImManagerSetup::dependencies(ZarvoMessageManager* registry) {
    KX_IMManager::Dependencies deps;
    deps.application = std::make_shared<ZarvoImApplication>();
    deps.addresses = AppSettings::serviceAddresses();
    // The screen as the toolkit's settings have it when a picture is made.
    deps.graphics = std::make_shared<QtImGraphics>([] { return toolkit::Screen::metrics().size.width(); },
                                                   [] { return toolkit::Screen::scale(); });
    // Not owned: the registry outlives the manager.
    deps.messageTypes = std::shared_ptr<const MessageTypeRegistry>(
        std::shared_ptr<void>(), registry ? registry : &ZarvoMessageManager::shareInstance());
    return deps;
}

void ImManagerSetup::install() {
    // No registry is passed, so the shared ZarvoMessageManager is used.
    KX_IMManager::configureShared(dependencies());
    Message::setTextMeasurer(std::make_shared<TextSizeMeasurer>());
    MarkupServices::setSession(std::make_shared<ImManagerSessionFacts>());
}
