#pragma once

#include "OsObject.h"

#include <atomic>
#include <memory>

// Submits the script application's metrics events once started.
class SCAMetricsController : public OsObject {
public:
    static std::shared_ptr<SCAMetricsController> shared();
    void startSubmission() { m_submitting = true; }
    bool isSubmitting() const { return m_submitting; }
    std::string className() const override { return "SCAMetricsController"; }

private:
    SCAMetricsController() = default;
    std::atomic<bool> m_submitting { false };
};
