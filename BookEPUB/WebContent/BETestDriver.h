#pragma once

#include "OsObject.h"

#include <memory>
#include <string>

// Answers whether a performance test is driving the program.
class BETestStateProviding {
public:
    virtual ~BETestStateProviding() = default;
    virtual bool testIsRunning() const = 0;
};

// Reports engine events to performance tests as notifications; silent while
// no test runs.
class BETestDriver : public OsObject {
public:
    static std::shared_ptr<BETestDriver> shared();

    std::shared_ptr<BETestStateProviding> testStateProvider() const { return m_testStateProvider.lock(); }
    void setTestStateProvider(std::weak_ptr<BETestStateProviding> provider) { m_testStateProvider = std::move(provider); }

    void postEvent(std::string const& event, std::shared_ptr<OsObject> const& sender);

private:
    BETestDriver() = default;
    std::weak_ptr<BETestStateProviding> m_testStateProvider;
};

// The pagination logs' levels (log name → level), mirrored from the standard
// defaults key "BEPaginationLogs" and read again whenever defaults change.
class BEPaginationLogsLogsLevelObserver : public OsObject {
public:
    static std::shared_ptr<BEPaginationLogsLogsLevelObserver> shared();
    ~BEPaginationLogsLogsLevelObserver() override;

    OsDictionary logLevels() const;
    void setLogLevels(OsDictionary levels);
    void setLevelForLog(int64_t level, std::string const& log);

private:
    BEPaginationLogsLogsLevelObserver() = default;
    void read();
    mutable std::mutex m_lock;
    OsDictionary m_logLevels;
    std::shared_ptr<OsObject> m_observation;
};
