/*
 * Checks TimerTable as a bare structure with no clock or queue. add gives each timer an id. popDue
 * hands back one entry at a time whose due time is at or before the given time, ordered by due
 * time and then by order of adding. A repeating timer comes back one period later under the same
 * id. remove, removeKey and removeTarget drop exactly the matching timers.
 */
#include "base/TimerTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using base::TimerId;
using base::TimerTable;

namespace {

// Pops until nothing is due at time, collecting ids in pop order; a repeating timer stops the loop
// once its next due time passes time.
std::vector<TimerId> popAll(TimerTable& table, double time) {
    std::vector<TimerId> ids;
    while (auto e = table.popDue(time)) ids.push_back(e->id);
    return ids;
}

TEST(TimerTableTest, PopsByDueTimeThenSchedulingOrderAndOnlyWhatIsDue) {
    TimerTable table;
    auto noop = [] {};
    const TimerId late = table.add(30, nullptr, noop, 0, "", nullptr);
    const TimerId first = table.add(10, nullptr, noop, 0, "", nullptr);
    const TimerId tieA = table.add(20, nullptr, noop, 0, "", nullptr);
    // Ids are added out of due order; the two timers due at 20 must pop in the order they were
    // added.
    const TimerId tieB = table.add(20, nullptr, noop, 0, "", nullptr);

    EXPECT_EQ(table.nextDue(), 10.0);
    EXPECT_FALSE(table.popDue(9.99));
    // popDue is inclusive, so the ties due exactly at 20 are popped.
    EXPECT_EQ(popAll(table, 20), (std::vector<TimerId>{first, tieA, tieB}));
    EXPECT_TRUE(table.contains(late));
    EXPECT_FALSE(table.contains(first));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(popAll(table, 100), std::vector<TimerId>{late});
    EXPECT_FALSE(table.nextDue());
}

TEST(TimerTableTest, RepeatingTimerComesBackUnderItsIdOnePeriodLater) {
    TimerTable table;
    int calls = 0;
    const TimerId id = table.add(5, nullptr, [&] { ++calls; }, 2, "tick", nullptr);
    std::vector<double> dues;
    // Due at 5 with period 2, each pop puts it back two later: 5, 7, 9 and 11 pop, and 13 is past
    // 11, so the loop ends with the timer still held.
    while (auto e = table.popDue(11)) {
        EXPECT_EQ(e->id, id);
        dues.push_back(e->due);
        e->task();
    }
    EXPECT_EQ(dues, (std::vector<double>{5, 7, 9, 11}));
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(table.nextDue(), 13.0);
    table.remove(id);
    EXPECT_FALSE(table.contains(id));
    EXPECT_EQ(table.size(), 0u);
}

struct RemovalCase {
    const char* name;
    std::function<void(TimerTable&, const std::vector<TimerId>&)> remove;
    std::vector<int> survivors;  // indexes into the timers below
};

// The runner prints the case by its name.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class TimerTableRemovalTest : public ::testing::TestWithParam<RemovalCase> {};

// Only the addresses of these serve, as target identities.
int ownerA = 0;
int ownerB = 0;

TEST_P(TimerTableRemovalTest, RemovesExactlyTheNamedTimers) {
    TimerTable table;
    // 0: (A, "retry")  1: (B, "retry")  2: (A, "ping")  3: (none, "retry")
    std::vector<TimerId> ids{
        table.add(1, nullptr, [] {}, 0, "retry", &ownerA),
        table.add(2, nullptr, [] {}, 0, "retry", &ownerB),
        table.add(3, nullptr, [] {}, 0, "ping", &ownerA),
        table.add(4, nullptr, [] {}, 0, "retry", nullptr),
    };
    GetParam().remove(table, ids);
    std::vector<TimerId> expected;
    for (int i : GetParam().survivors) expected.push_back(ids[i]);
    std::vector<TimerId> left;
    for (TimerId id : ids)
        if (table.contains(id)) left.push_back(id);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(table.size(), expected.size());
    EXPECT_EQ(popAll(table, 4), expected);  // the rest still pops, in due order
}

// removeKey needs both target and key to match, so a null target reaches only timer 3;
// removeTarget with null removes nothing, not even the timer without a target.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerTableRemovalTest,
    ::testing::Values(
        RemovalCase{"ById", [](TimerTable& t, auto& ids) { t.remove(ids[2]); }, {0, 1, 3}},
        RemovalCase{"UnknownId", [](TimerTable& t, auto&) { t.remove(999); }, {0, 1, 2, 3}},
        RemovalCase{"ByKeyAndTarget",
                    [](TimerTable& t, auto&) { t.removeKey(&ownerA, "retry"); }, {1, 2, 3}},
        RemovalCase{"ByKeyWithoutTarget",
                    [](TimerTable& t, auto&) { t.removeKey(nullptr, "retry"); }, {0, 1, 2}},
        RemovalCase{"ByTarget", [](TimerTable& t, auto&) { t.removeTarget(&ownerA); }, {1, 3}},
        RemovalCase{"NullTargetSweepsNothing",
                    [](TimerTable& t, auto&) { t.removeTarget(nullptr); }, {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
