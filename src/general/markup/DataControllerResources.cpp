/*
 * Forwards each ResourceCache call unchanged to the KX_DataController singleton, which is looked
 * up at each call. Pictures are asked for in their QImage form, and the folder comes from that
 * class's static folder().
 */
#include "general/markup/DataControllerResources.h"

#include "im/KX_DataController.h"

std::optional<std::string> DataControllerResources::getResourceData(const std::string& key)
{
    return KX_DataController::getInstance().getResourceData(key);
}

QImage DataControllerResources::getResourceImage(const std::string& key)
{
    return KX_DataController::getInstance().getResourceImage<QImage>(key);
}

std::optional<std::string> DataControllerResources::getSourcePath(const std::string& key)
{
    return KX_DataController::getInstance().getSourcePath(key);
}

void DataControllerResources::saveResourceWithFileName(const std::string& key, const std::string& data)
{
    KX_DataController::getInstance().saveResourceWithFileName(key, data);
}

std::string DataControllerResources::resourceFolder() const
{
    return KX_DataController::folder();
}
