#include "BETestDriver.h"

#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"

std::shared_ptr<BETestDriver> BETestDriver::shared()
{
    static std::shared_ptr<BETestDriver> const driver(new BETestDriver());
    return driver;
}

void BETestDriver::postEvent(std::string const& event, std::shared_ptr<OsObject> const& sender)
{
    auto provider = testStateProvider();
    if (!provider || !provider->testIsRunning())
        return;
    OsNotificationCenter::defaultCenter()->postNotificationName(event, sender);
}

namespace BEPaginationLogsDetail {
constexpr char const* key = "BEPaginationLogs";
}

std::shared_ptr<BEPaginationLogsLogsLevelObserver> BEPaginationLogsLogsLevelObserver::shared()
{
    static std::shared_ptr<BEPaginationLogsLogsLevelObserver> const observer = [] {
        auto made = std::shared_ptr<BEPaginationLogsLogsLevelObserver>(new BEPaginationLogsLogsLevelObserver());
        made->read();
        auto token = OsNotificationCenter::defaultCenter()->addObserverForName(std::string(OsUserDefaultsDidChangeNotification), nullptr,
            nullptr, [weak = std::weak_ptr<BEPaginationLogsLogsLevelObserver>(made)](OsNotification const&) {
                if (auto self = weak.lock())
                    self->read();
            });
        made->m_observation = std::static_pointer_cast<OsObject>(token);
        return made;
    }();
    return observer;
}

BEPaginationLogsLogsLevelObserver::~BEPaginationLogsLogsLevelObserver() = default;

void BEPaginationLogsLogsLevelObserver::read()
{
    auto value = OsUserDefaults::standardUserDefaults()->objectForKey(BEPaginationLogsDetail::key);
    std::lock_guard guard(m_lock);
    m_logLevels = value.isDictionary() ? value.dictionaryValue() : OsDictionary {};
}

OsDictionary BEPaginationLogsLogsLevelObserver::logLevels() const
{
    std::lock_guard guard(m_lock);
    return m_logLevels;
}

void BEPaginationLogsLogsLevelObserver::setLogLevels(OsDictionary levels)
{
    OsUserDefaults::standardUserDefaults()->setObject(OsValue(levels), BEPaginationLogsDetail::key);
    std::lock_guard guard(m_lock);
    m_logLevels = std::move(levels);
}

void BEPaginationLogsLogsLevelObserver::setLevelForLog(int64_t level, std::string const& log)
{
    auto levels = logLevels();
    levels.set(log, OsValue(level));
    setLogLevels(std::move(levels));
}
