/*
 * Forwards cloud-settings pushes and fetches unchanged to an IM manager: the one given at
 * construction, or else the process's shared instance.
 */
#include "input/services/IMManagerCloudSettings.h"

#include "im/manager/KX_IMManager.h"

IMManagerCloudSettings::IMManagerCloudSettings(std::shared_ptr<KX_IMManager> manager)
    : manager_(std::move(manager))
{
}

std::shared_ptr<KX_IMManager> IMManagerCloudSettings::manager() const
{
    // The shared instance is asked at each call, so a manager replaced later is picked up.
    return manager_ ? manager_ : KX_IMManager::sharedInstance();
}

bool IMManagerCloudSettings::setConfigForKeyValues(const base::Value& pushes)
{
    return manager()->setConfigForKeyValues(pushes);
}

std::optional<base::Value> IMManagerCloudSettings::getConfigValuesForKeys(const base::Value& queries)
{
    return manager()->getConfigValuesForKeys(queries);
}
