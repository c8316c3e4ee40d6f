#pragma once

#include "AnyServiceFactory.h"

#include "OsObject.h"
#include "OsValue.h"

#include <optional>
#include <string>

class OsUserDefaults;
class ServiceCenter;

// Whether the reading-history services of the data-store framework are on.
bool HQRReadingHistoryServicesEnabled();
bool HQRReadingHistoryServicesFileSyncManagerEnabled();

// Reading goals and reading activity. Until that part of the program comes,
// the service keeps its stores and reports ready once set up.
class ReadingActivityService : public OsObject, public Service {
public:
    static constexpr char const* serviceIdentifier = "ReadingActivityService";
    static std::shared_ptr<ReadingActivityService> create(std::shared_ptr<OsUserDefaults> goalsLocalStore,
        std::shared_ptr<OsUserDefaults> historyDefaults);
    std::string identifier() const override { return serviceIdentifier; }
    std::shared_ptr<OsCurrentValueSubject<ServiceSetupState>> setupState() const override { return m_setupState; }
    void setupWithLibrary(std::shared_ptr<RDLibrary> const&);
    // Records that the user marked a book finished or not finished (with the
    // date it was finished) for the reading statistics: kept in the history
    // defaults under finishedMarksKey, asset identifier → {"finished", "date"}.
    void willMarkAssetFinished(std::string const& assetID, bool finished, std::optional<OsDate> finishedDate);
    static constexpr char const* finishedMarksKey = "RDReadingActivityFinishedMarks";

private:
    ReadingActivityService() = default;
    std::shared_ptr<OsUserDefaults> m_goalsLocalStore;
    std::shared_ptr<OsUserDefaults> m_historyDefaults;
    std::shared_ptr<OsCurrentValueSubject<ServiceSetupState>> m_setupState
        = OsCurrentValueSubject<ServiceSetupState>::create(ServiceSetupState::notReady);
};

class ReadingActivityServiceFactory : public ServiceFactory<ReadingActivityService> {
public:
    ReadingActivityServiceFactory(std::shared_ptr<OsUserDefaults> goalsLocalStore, std::shared_ptr<OsUserDefaults> historyDefaults,
        bool useReadingHistoryServices, bool useReadingHistoryFileSyncManager)
        : goalsLocalStore(std::move(goalsLocalStore))
        , historyDefaults(std::move(historyDefaults))
        , useReadingHistoryServices(useReadingHistoryServices)
        , useReadingHistoryFileSyncManager(useReadingHistoryFileSyncManager)
    {
    }
    std::shared_ptr<ReadingActivityService> makeService(ServiceCenter&) override;
    void setup(std::shared_ptr<ReadingActivityService> const&, std::shared_ptr<RDLibrary> const&,
        std::shared_ptr<RDAppDelegate> const&) override;
    void deleteCloudData(std::function<void()> const& completion) override { completion(); }
    std::string factoryName() const override { return "ReadingActivityServiceFactory"; }

    std::shared_ptr<OsUserDefaults> goalsLocalStore;
    std::shared_ptr<OsUserDefaults> historyDefaults;
    bool useReadingHistoryServices;
    bool useReadingHistoryFileSyncManager;
};
