#include "RDLibrary.h"
#include "RDLibraryDataSource.h"

#include "OsLog.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

// An update whose work never leaves its group must not stall the updates
// queued after it: the wait gives up, logs, and the next update runs.
TEST(RDLibraryUpdateQueue, AnUpdateThatNeverFinishesTimesOutAndTheNextRuns)
{
    auto source = RDLibraryDataSource::create("quiet");
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    library->setUpdateGroupTimeout(OsSeconds(0.05));
    std::atomic<bool> secondRan { false };
    library->libraryDataSourceUpdateWithName(*source, "stuck", [](std::shared_ptr<OsDispatchGroup> const& group) {
        group->enter(); // never left: a source that never answers
    });
    library->libraryDataSourceUpdateWithName(*source, "next", [&](std::shared_ptr<OsDispatchGroup> const&) { secondRan = true; });
    ASSERT_EVENTUALLY(secondRan.load());
    EXPECT_FALSE(OsLogStore::find("update \"stuck\" did not finish", "RDLibrary").empty());
    EXPECT_TRUE(OsLogStore::find("update \"next\" did not finish", "RDLibrary").empty());
}
