#pragma once

#include "OsObject.h"

#include <map>
#include <mutex>
#include <string>

// Named claims that keep the process running in the background while work
// is under way. Claiming a name already held does nothing more; releasing it
// ends the platform task once. A claim whose time runs out is released by the
// platform's expiration.
class HXBackgroundTaskAssertion : public OsObject {
public:
    static std::shared_ptr<HXBackgroundTaskAssertion> sharedInstance();
    static std::shared_ptr<HXBackgroundTaskAssertion> create();

    void claimAssertionForIdentifier(std::string const& identifier, std::string const& description);
    void releaseAssertionForIdentifier(std::string const& identifier);
    bool holdsAssertionForIdentifier(std::string const& identifier) const;

    std::string className() const override { return "HXBackgroundTaskAssertion"; }

private:
    HXBackgroundTaskAssertion() = default;
    void end(std::string const& identifier);

    mutable std::mutex m_lock;
    std::map<std::string, uint64_t> m_tasks;
};
