#pragma once
#include "input/services/CloudSettings.h"

#include <memory>

class KX_IMManager;

// The cloud settings as the IM manager keeps them on the service: its pushes
// and fetches of the signed-in user's values, with the versions it records.
class IMManagerCloudSettings : public CloudSettings {
public:
    // Null: the process's manager, asked at each call.
    explicit IMManagerCloudSettings(std::shared_ptr<KX_IMManager> manager = nullptr);

    bool setConfigForKeyValues(const base::Value& pushes) override;
    std::optional<base::Value> getConfigValuesForKeys(const base::Value& queries) override;

private:
    std::shared_ptr<KX_IMManager> manager() const;

    std::shared_ptr<KX_IMManager> manager_;
};
