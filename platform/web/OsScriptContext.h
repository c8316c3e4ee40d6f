#pragma once

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsWebTypes.h"

#include <functional>
#include <memory>
#include <string>

// A script runtime without a web view: one script context on its own thread.
// Values cross as OsValue; exceptions come back as errors (code 4 of
// OsWebErrorDomain, with message, line and source under the user-info keys);
// C++ functions can be exported to scripts. A script result that is a
// promise is awaited. The context has no DOM, timers or network: what a
// script needs beyond the language, its host exports.
class OsScriptContext : public OsObject {
public:
    // Runs on the context's queue when a script calls it; an error throws in
    // the script (as an Error with the error's description).
    using Function = std::function<OsResult<OsValue>(OsArray const& arguments)>;
    using Completion = std::function<void(OsResult<OsValue>)>;

    static std::shared_ptr<OsScriptContext> create(std::string label);
    ~OsScriptContext() override;

    OsDispatchQueueRef queue() const;

    // Asynchronous forms: the work runs on the context's queue, the completion
    // once on `completionQueue` (the main queue when empty).
    void evaluateScript(std::string source, std::string sourceURL, Completion, OsDispatchQueueRef completionQueue = nullptr);
    void callFunction(std::string name, OsArray arguments, Completion, OsDispatchQueueRef completionQueue = nullptr);
    void setFunction(std::string name, Function);
    void setValue(std::string name, OsValue);

    // Synchronous forms, for code already running on queue(): a promise
    // result is not awaited here (it comes back as an empty dictionary).
    OsResult<OsValue> evaluateScriptNow(std::string const& source, std::string const& sourceURL = "script.js");
    OsResult<OsValue> callFunctionNow(std::string const& name, OsArray const& arguments);

    struct Impl;

private:
    OsScriptContext();
    std::unique_ptr<Impl> m_impl;
};
