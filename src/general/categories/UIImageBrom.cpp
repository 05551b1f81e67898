/*
 * Loads the named artwork from the toolkit's shared image bundle.
 */
#include "general/categories/UIImageBrom.h"

#include "toolkit/drawing/ImageBundle.h"

QImage UIImageBrom::imageWithName(const std::string& name)
{
    // An empty name returns before the bundle is asked.
    if (name.empty()) {
        return QImage();
    }
    return toolkit::ImageBundle::shared().image(QString::fromStdString(name));
}
