#include "RDLibraryImportStatusController.h"

std::shared_ptr<RDLibraryImportStatusController> RDLibraryImportStatusController::sharedController()
{
    static auto controller = std::shared_ptr<RDLibraryImportStatusController>(new RDLibraryImportStatusController);
    return controller;
}

void RDLibraryImportStatusController::change(Event event, OsURL const& url, std::string const& reason)
{
    Status status;
    Observer observer;
    {
        std::lock_guard lock(m_lock);
        if (m_status.started > 0 && m_status.finished() >= m_status.started)
            m_status = {};
        switch (event) {
        case Event::Started:
            ++m_status.started;
            break;
        case Event::Completed:
            ++m_status.completed;
            break;
        case Event::Failed:
            ++m_status.failed;
            break;
        }
        status = m_status;
        observer = m_observer;
    }
    if (observer)
        observer(status, event, url, reason);
}

void RDLibraryImportStatusController::startImportOperation(OsURL const& url)
{
    change(Event::Started, url);
}

void RDLibraryImportStatusController::completeImportOperation(OsURL const& url)
{
    change(Event::Completed, url);
}

void RDLibraryImportStatusController::failImportOperation(OsURL const& url, std::string const& reason)
{
    change(Event::Failed, url, reason);
}

RDLibraryImportStatusController::Status RDLibraryImportStatusController::status() const
{
    std::lock_guard lock(m_lock);
    return m_status;
}

void RDLibraryImportStatusController::setStatusObserver(Observer observer)
{
    std::lock_guard lock(m_lock);
    m_observer = std::move(observer);
}
