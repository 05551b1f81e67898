// The plain models' initial values and derived setters.
#include "StoreTestSupport.h"

#include "store/KXDepartmentModel.h"
#include "store/KXGroupModel.h"
#include "store/KXMessageModel.h"
#include "store/KXUserModel.h"

namespace {

TEST(PlainModelsTest, InitialValues) {
    // A new user's gender text is "男"; it is offline, at time 0, with no id.
    KXUserModel user;
    EXPECT_EQ(user.genderToString(), std::optional<std::string>("男"));
    EXPECT_FALSE(user.isOnline());
    EXPECT_EQ(user.lastOnlineTime(), 0);
    EXPECT_FALSE(user.userId());

    KXDepartmentModel department;
    // A department starts at level -1 with an empty member array; a group has no members or admin,
    // a message no type and time 0.
    EXPECT_EQ(department.departmentLevel(), -1);
    EXPECT_TRUE(department.members().is_array() && department.members().empty());

    KXGroupModel group;
    EXPECT_TRUE(group.members().empty());
    EXPECT_EQ(group.groupAdmin(), nullptr);

    KXMessageModel message;
    EXPECT_EQ(message.messageType(), nullptr);
    EXPECT_EQ(message.messageTime(), 0);
}

TEST(PlainModelsTest, DerivedSetters) {
    // A shared virtual clock fixed at 1234 makes the time stamped by going online predictable.
    auto clock = std::make_shared<base::VirtualClock>(1234.0);
    base::Clock::setShared(clock);
    KXUserModel user;
    // 2 gives "女"; 1 and other values, such as 7, give "男".
    for (auto [gender, text] : std::vector<std::pair<int, const char*>>{{2, "女"}, {1, "男"}, {7, "男"}}) {
        user.setGender(gender);
        EXPECT_EQ(user.genderToString(), std::optional<std::string>(text));
    }
    user.setLastOnlineTime(5);
    // Going offline keeps the stored 5; going online replaces it with the clock's now.
    user.setIsOnline(false);
    EXPECT_EQ(user.lastOnlineTime(), 5);
    user.setIsOnline(true);
    EXPECT_EQ(user.lastOnlineTime(), 1234.0);
    EXPECT_TRUE(user.isOnline());
    // Clears the shared clock so later tests do not read the virtual one.
    base::Clock::setShared(nullptr);
}

}  // namespace
