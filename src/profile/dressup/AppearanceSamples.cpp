/*
 * Builds the appearance screens' sample conversations from fixed texts. The first and last texts
 * become the user's own sent messages, and those between are received from a fixed sender. Each
 * sample gets the id sample-<index>. headOf gives received samples a default head and sent ones
 * the current user's head.
 */
#include "profile/dressup/AppearanceSamples.h"

#include "general/categories/UIImageBrom.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"

std::vector<AppearanceSample> AppearanceSamples::make(const std::vector<std::string>& texts)
{
    auto manager = KX_IMManager::sharedInstance();
    // An unknown last user name leaves the sent samples' nick empty.
    const std::string me = manager->getLastUserName().value_or("");
    std::vector<AppearanceSample> samples;
    for (size_t i = 0; i < texts.size(); ++i) {
        // With four texts, indices 0 and 3 are sent and 1 and 2 are received; a single text is
        // sent.
        const bool mine = i == 0 || i + 1 == texts.size();
        AppearanceSample sample;
        sample.message.messageId = "sample-" + std::to_string(i);
        sample.message.message = texts[i];
        sample.message.messageDirection = mine ? 0 : 1;
        sample.message.from = mine ? manager->getLastJid() : "zarvo-team";
        sample.nickName = mine ? QString::fromStdString(me) : QString::fromUtf8("Zarvo团队");
        samples.push_back(sample);
    }
    return samples;
}

std::vector<AppearanceSample> AppearanceSamples::fontSamples()
{
    return make({"设置聊天字体大小", "拖动下方的滑块，可以设置界面中的字体大小。",
                 "设置后，会改变聊天界面，消息列表等中的字体大小\n如有任何意见，或者建议，请联系zarvo团队。",
                 "好的，我知道了，非常感谢~"});
}

std::vector<AppearanceSample> AppearanceSamples::colourSamples()
{
    return make({"设置气泡/字体颜色", "点击对应的按钮，可以设置相应的颜色值",
                 "设置后，会改变所有聊天窗口的气泡背景颜色，或者聊天字体颜色，也可以通过输入RGB十六进制颜色值设置颜色哦。\n"
                 "如有任何意见，或者建议，请联系zarvo团队。",
                 "好的，我知道了，非常感谢~"});
}

QImage AppearanceSamples::headOf(const AppearanceSample& sample)
{
    if (sample.message.messageDirection == 1) return UIImageBrom::imageWithName("default_header.png");
    auto manager = KX_IMManager::sharedInstance();
    // Sent samples show the head of the current user as the IM manager reports it.
    return QtImGraphics::imageOf(manager->getUserHeaderImageByUserId(manager->getLastJid()));
}
