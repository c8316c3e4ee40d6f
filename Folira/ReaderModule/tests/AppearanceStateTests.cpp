#include "AppearanceState.h"

#include <gtest/gtest.h>

#include <vector>

namespace AppearanceStateTestsDetail {
class Recorder : public AppearanceTransitionable {
public:
    std::vector<std::string> calls;
    void beginAppearanceTransition(bool appearing, bool animated) override
    {
        calls.push_back(std::string("begin(") + (appearing ? "true" : "false") + ", " + (animated ? "true" : "false") + ")");
    }
    void endAppearanceTransition() override { calls.push_back("end"); }
};
}

TEST(AppearanceState, TransitionTable)
{
    using namespace AppearanceStateTestsDetail;
    using S = AppearanceState;
    struct Row {
        S from;
        S to;
        std::vector<std::string> calls;
    };
    Row rows[] = {
        { S::appeared(), S::disappeared(), { "begin(false, false)", "end" } },
        { S::appearing(true), S::appearing(false), {} },
        { S::disappearing(true), S::appeared(), { "end", "begin(true, false)", "end" } },
        { S::appearing(true), S::disappearing(true), { "end", "begin(false, true)" } },
        { S::appearing(false), S::disappeared(), { "end", "begin(false, false)", "end" } },
        { S::appearing(false), S::appeared(), { "end" } },
        { S::disappearing(false), S::appearing(true), { "end", "begin(true, true)" } },
        { S::disappearing(false), S::disappeared(), { "end" } },
        { S::disappeared(), S::appearing(true), { "begin(true, true)" } },
        { S::disappeared(), S::disappearing(true), {} },
        { S::disappeared(), S::appeared(), { "begin(true, false)", "end" } },
        { S::appeared(), S::appearing(true), {} },
        { S::appeared(), S::disappearing(true), { "begin(false, true)" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.from.debugDescription() + " -> " + row.to.debugDescription());
        Recorder recorder;
        S::notifyTransition(row.from, row.to, recorder);
        EXPECT_EQ(recorder.calls, row.calls);
    }
    EXPECT_EQ(S::appearing(false).debugDescription(), "Appearing non animated");
    EXPECT_NE(S::appearing(false), S::appearing(true));
}
