#include "RDUbiquityOptInController.h"

#include "HQRDrennickStatusMonitor.h"
#include "QXJUbiquityStatusMonitor.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourceUbiquityVos.h"

std::shared_ptr<RDUbiquityOptInController> RDUbiquityOptInController::initWithStatusMonitor(
    std::shared_ptr<QXJUbiquityStatusMonitor> statusMonitor, std::shared_ptr<QXJUbiquityStatusMonitor> tunoraUStatusMonitor,
    std::shared_ptr<HQRDrennickStatusMonitor> drennickStatusMonitor)
{
    auto controller = std::shared_ptr<RDUbiquityOptInController>(new RDUbiquityOptInController);
    controller->m_statusMonitor = std::move(statusMonitor);
    controller->m_tunoraUStatusMonitor = std::move(tunoraUStatusMonitor);
    controller->m_drennickStatusMonitor = std::move(drennickStatusMonitor);
    return controller;
}

void RDUbiquityOptInController::finalizeSetup()
{
    std::shared_ptr<RDLibraryDataSource> provider;
    if (auto library = RDLibrary::defaultLibrary())
        for (auto const& source : library->dataSources())
            if (std::dynamic_pointer_cast<RDLibraryDataSourceUbiquityVos>(source)) {
                provider = source;
                break;
            }
    std::lock_guard lock(m_lock);
    if (!m_cloudEligibilityManager)
        m_cloudEligibilityManager = std::make_shared<RDUbiquityEligibilityManager>(provider, m_statusMonitor);
}

std::shared_ptr<RDUbiquityEligibilityManager> RDUbiquityOptInController::cloudEligibilityManager() const
{
    std::lock_guard lock(m_lock);
    return m_cloudEligibilityManager;
}
