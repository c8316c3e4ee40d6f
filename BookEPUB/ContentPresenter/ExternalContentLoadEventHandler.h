#pragma once

// Told when the approvals of outside content change, so that the
// content-blocking rule of the open book is applied again.
class ExternalContentLoadEventHandler {
public:
    virtual ~ExternalContentLoadEventHandler() = default;
    virtual void reevaluateCurrentRules() = 0;
    virtual void externalApprovalCacheDidChange() = 0;
};
