#include "ReadingActivityService.h"

#include "OsUserDefaults.h"

bool HQRReadingHistoryServicesEnabled()
{
    return true;
}

bool HQRReadingHistoryServicesFileSyncManagerEnabled()
{
    return false;
}

std::shared_ptr<ReadingActivityService> ReadingActivityService::create(std::shared_ptr<OsUserDefaults> goalsLocalStore,
    std::shared_ptr<OsUserDefaults> historyDefaults)
{
    auto service = std::shared_ptr<ReadingActivityService>(new ReadingActivityService);
    service->m_goalsLocalStore = std::move(goalsLocalStore);
    service->m_historyDefaults = std::move(historyDefaults);
    return service;
}

void ReadingActivityService::setupWithLibrary(std::shared_ptr<RDLibrary> const&)
{
    m_setupState->send(ServiceSetupState::ready);
}

void ReadingActivityService::willMarkAssetFinished(std::string const& assetID, bool finished, std::optional<OsDate> finishedDate)
{
    if (assetID.empty() || !m_historyDefaults)
        return;
    auto stored = m_historyDefaults->objectForKey(finishedMarksKey);
    OsDictionary marks = stored.isDictionary() ? stored.dictionaryValue() : OsDictionary {};
    OsDictionary mark { { "finished", finished } };
    if (finishedDate)
        mark["date"] = *finishedDate;
    marks[assetID] = OsValue(std::move(mark));
    m_historyDefaults->setObject(OsValue(std::move(marks)), finishedMarksKey);
}

std::shared_ptr<ReadingActivityService> ReadingActivityServiceFactory::makeService(ServiceCenter&)
{
    return ReadingActivityService::create(goalsLocalStore, historyDefaults);
}

void ReadingActivityServiceFactory::setup(std::shared_ptr<ReadingActivityService> const& service,
    std::shared_ptr<RDLibrary> const& library, std::shared_ptr<RDAppDelegate> const&)
{
    service->setupWithLibrary(library);
}
