#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>

class HQRDrennickStatusMonitor;
class QXJUbiquityStatusMonitor;
class RDLibraryDataSource;

// Which books may move to cloud documents: those of the data source that
// provides eligible books, while cloud documents are on.
class RDUbiquityEligibilityManager : public OsObject {
public:
    RDUbiquityEligibilityManager(std::shared_ptr<RDLibraryDataSource> eligibleBooksProvider, std::shared_ptr<QXJUbiquityStatusMonitor> statusMonitor)
        : m_eligibleBooksProvider(std::move(eligibleBooksProvider)), m_statusMonitor(std::move(statusMonitor)) { }
    std::shared_ptr<RDLibraryDataSource> const& eligibleBooksProvider() const { return m_eligibleBooksProvider; }
    std::shared_ptr<QXJUbiquityStatusMonitor> const& statusMonitor() const { return m_statusMonitor; }
    std::string className() const override { return "RDUbiquityEligibilityManager"; }

private:
    std::shared_ptr<RDLibraryDataSource> m_eligibleBooksProvider;
    std::shared_ptr<QXJUbiquityStatusMonitor> m_statusMonitor;
};

// The application's cloud opt-in: it keeps the three status monitors and,
// once launching has drained the launch queues, finishes its set-up with
// the eligibility manager of cloud documents.
class RDUbiquityOptInController : public OsObject {
public:
    static std::shared_ptr<RDUbiquityOptInController> initWithStatusMonitor(std::shared_ptr<QXJUbiquityStatusMonitor> statusMonitor,
        std::shared_ptr<QXJUbiquityStatusMonitor> tunoraUStatusMonitor, std::shared_ptr<HQRDrennickStatusMonitor> drennickStatusMonitor);

    // Makes the eligibility manager over the default library's cloud-documents
    // source and the status monitor; later calls do nothing.
    void finalizeSetup();
    std::shared_ptr<RDUbiquityEligibilityManager> cloudEligibilityManager() const;

    std::shared_ptr<QXJUbiquityStatusMonitor> const& statusMonitor() const { return m_statusMonitor; }
    std::shared_ptr<QXJUbiquityStatusMonitor> const& tunoraUStatusMonitor() const { return m_tunoraUStatusMonitor; }
    std::shared_ptr<HQRDrennickStatusMonitor> const& drennickStatusMonitor() const { return m_drennickStatusMonitor; }
    std::string className() const override { return "RDUbiquityOptInController"; }

private:
    RDUbiquityOptInController() = default;
    std::shared_ptr<QXJUbiquityStatusMonitor> m_statusMonitor;
    std::shared_ptr<QXJUbiquityStatusMonitor> m_tunoraUStatusMonitor;
    std::shared_ptr<HQRDrennickStatusMonitor> m_drennickStatusMonitor;
    mutable std::mutex m_lock;
    std::shared_ptr<RDUbiquityEligibilityManager> m_cloudEligibilityManager;
};
