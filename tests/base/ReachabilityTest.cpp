/*
 * Checks that the shared Reachability object posts kChangedNotification through the default
 * NotificationCenter once per real status change, with the new status as an int under "status",
 * and posts nothing when the same status is set again.
 */
#include "base/Reachability.h"

#include "base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <vector>

using base::Notification;
using base::NotificationCenter;
using base::Reachability;

namespace {

TEST(ReachabilityTest, EachChangePostsOnceWithTheNewStatus) {
    auto& reach = Reachability::shared();
    auto& center = NotificationCenter::defaultCenter();
    // Starts from a known status before observing, so the first NotReachable below counts as a
    // change whatever earlier tests left in the shared object.
    reach.setStatus(Reachability::ReachableViaWiFi);
    std::vector<int> posted;
    const auto token = center.addObserver(Reachability::kChangedNotification,
                                          [&](const Notification& n) {
                                              posted.push_back(n.userInfo.at("status").get<int>());
                                          });

    reach.setStatus(Reachability::NotReachable);
    EXPECT_FALSE(reach.isReachable());
    reach.setStatus(Reachability::NotReachable);  // no change, no post
    reach.setStatus(Reachability::ReachableViaWWAN);
    EXPECT_TRUE(reach.isReachable());
    reach.setStatus(Reachability::ReachableViaWiFi);

    center.removeObserver(token);
    EXPECT_EQ(posted, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(reach.status(), Reachability::ReachableViaWiFi);
}

}  // namespace
