// Until the application object and its launch sequence exist, the program
// checks that the platform it stands on works on this machine: values and
// property lists, JSON, URLs, dispatch and the main run loop, and logging.
#include "OsDispatch.h"
#include "OsJSON.h"
#include "OsLog.h"
#include "OsPropertyList.h"
#include "OsRunLoop.h"
#include "OsURL.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

static int foliraSelfCheckFailures = 0;

static void foliraCheck(bool ok, char const* what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++foliraSelfCheckFailures;
}

int main(int argc, char** argv)
{
    OsLog log("com.kestrane.Folira", "SelfCheck");
    OsRunLoop::main();

    OsDictionary book { { "title", "Ölçü & Ünïcode" }, { "pages", 412 }, { "added", OsDate::now() } };
    auto binary = OsPropertyListSerialize(OsValue(book), OsPropertyListFormat::Binary);
    auto parsed = binary ? OsPropertyListParse(*binary) : OsResult<OsValue>(binary.error());
    foliraCheck(parsed && *parsed == OsValue(book), "binary property list round trip");

    auto json = OsJSONParse(R"({"b":1,"a":[true,2.5,"x"]})");
    foliraCheck(json && (*json).dictionaryValue().keys() == std::vector<std::string> { "b", "a" }, "JSON keeps key order");

    auto url = OsURL::parse("folira://assetid/123");
    foliraCheck(url && url->scheme() == "folira" && url->host() == "assetid", "application URL parses");

    std::atomic<int> ran { 0 };
    auto queue = OsDispatchQueue::createSerial("com.kestrane.Folira.selfcheck");
    for (int i = 0; i < 1000; ++i)
        queue->async([&ran] { ++ran; });
    queue->async([] { OsDispatchQueue::main()->async([] { OsRunLoop::main().stop(); }); });
    OsRunLoop::main().run();
    foliraCheck(ran == 1000, "serial queue drains back to the main run loop");

    log.notice("self-check finished with {} failure(s)", foliraSelfCheckFailures);
    return foliraSelfCheckFailures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
