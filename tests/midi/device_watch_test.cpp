#include "midi/device_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace scorvia {
namespace {

using namespace std::chrono_literals;

// What the watch concludes from a run of looks: a device is gone only when two looks in a row miss
// it (one look may catch the port list mid-change), and it is reported once.
TEST(DeviceWatch, ReportsADeviceGoneOnlyAfterTwoMissesInARow) {
    struct Case {
        const char* name;
        std::vector<bool> looks; ///< what each look finds; after them the device stays
        int goneAfter;           ///< the look that reports it gone, 0 never
    };
    const std::vector<Case> cases = {
        {"always there", {true, true, true, true}, 0},
        {"single misses", {false, true, false, true, false, true}, 0},
        {"gone at once", {false, false}, 2},
        {"gone later", {true, false, true, false, false, false}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> looks{0};
        std::atomic<int> gone{0};
        std::atomic<int> looksWhenGone{0};
        {
            DeviceWatch watch(
                [&] {
                    const auto i = static_cast<std::size_t>(looks++);
                    return i < c.looks.size() ? c.looks[i] : true;
                },
                [&] {
                    looksWhenGone = looks.load();
                    ++gone;
                },
                1ms);
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (looks < static_cast<int>(c.looks.size()) + 3 && gone == 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(5ms); // a watch that went on looking would show it here
        }
        EXPECT_EQ(gone.load(), c.goneAfter > 0 ? 1 : 0);
        if (c.goneAfter > 0) {
            EXPECT_EQ(looksWhenGone.load(), c.goneAfter);
            EXPECT_EQ(looks.load(), c.goneAfter) << "no look after the report";
        }
    }
}

} // namespace
} // namespace scorvia
