#include "ReadingActivityService.h"

#include "OsUserDefaults.h"

namespace ReadingActivityServiceDetail {
constexpr char const* finishedMarksKey = "RDReadingActivityFinishedMarks";
}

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

std::shared_ptr<ReadingActivityService> ReadingActivityServiceFactory::makeService(ServiceCenter&)
{
    return ReadingActivityService::create(goalsLocalStore, historyDefaults);
}

void ReadingActivityServiceFactory::setup(std::shared_ptr<ReadingActivityService> const& service,
    std::shared_ptr<RDLibrary> const& library, std::shared_ptr<RDAppDelegate> const&)
{
    service->setupWithLibrary(library);
}

void ReadingActivityService::willMarkAsset(std::string const& assetID, bool finished, std::optional<OsDate> finishedDate)
{
    if (assetID.empty() || !m_historyDefaults)
        return;
    auto marks = m_historyDefaults->dictionaryForKey(ReadingActivityServiceDetail::finishedMarksKey).value_or(OsDictionary {});
    OsDictionary mark { { "finished", finished } };
    if (finishedDate)
        mark.set("date", *finishedDate);
    marks.set(assetID, std::move(mark));
    m_historyDefaults->setObject(marks, ReadingActivityServiceDetail::finishedMarksKey);
}

std::optional<std::pair<bool, std::optional<OsDate>>> ReadingActivityService::markedFinishedStateForAsset(std::string const& assetID) const
{
    if (!m_historyDefaults)
        return std::nullopt;
    auto marks = m_historyDefaults->dictionaryForKey(ReadingActivityServiceDetail::finishedMarksKey);
    if (!marks)
        return std::nullopt;
    auto const* mark = marks->find(assetID);
    if (!mark || !mark->isDictionary())
        return std::nullopt;
    auto const& entry = mark->dictionaryValue();
    std::optional<OsDate> date;
    if (auto const* value = entry.find("date"); value && value->isDate())
        date = value->dateValue();
    auto const* finished = entry.find("finished");
    return std::pair { finished && finished->isBool() && finished->boolValue(), date };
}
