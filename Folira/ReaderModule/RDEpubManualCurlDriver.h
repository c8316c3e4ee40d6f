#pragma once

#include "OsGeometry.h"
#include "OsGestureRecognizer.h"
#include "OsObject.h"

#include <functional>
#include <memory>

// A synthetic page drag for the performance tests: a straight pull from one
// point to another over a given time, delivered as the steps of a pan (began,
// changed at 60 steps a second, ended) with the translation from the start
// and the pull's constant velocity. Runs on the main queue; dropping the
// driver stops it.
class RDEpubManualCurlDriver : public OsObject {
public:
    static constexpr double stepsPerSecond = 60;

    struct Step {
        OsGestureRecognizerState state;
        OsPoint translation;
        OsPoint velocity;
    };
    using StepHandler = std::function<void(Step const&)>;

    static std::shared_ptr<RDEpubManualCurlDriver> initWithStartPoint(OsPoint start, OsPoint end, double time);

    OsPoint startPoint() const { return m_start; }
    OsPoint endPoint() const { return m_end; }
    double time() const { return m_time; }
    bool isRunning() const { return m_running; }
    // Starts the pull; the first step (began) comes at once.
    void run(StepHandler);

    std::string className() const override { return "RDEpubManualCurlDriver"; }

private:
    RDEpubManualCurlDriver() = default;
    void step(int64_t index, int64_t count);

    OsPoint m_start;
    OsPoint m_end;
    double m_time { 0 };
    bool m_running { false };
    StepHandler m_handler;
};
