#include "OsPersistentContainer.h"

#include "OsDeviceFolder.h"

std::shared_ptr<OsPersistentContainer> OsPersistentContainer::create(std::string name)
{
    auto model = OsManagedObjectModel::modelNamed(name);
    if (!model)
        return nullptr;
    return create(std::move(name), std::move(model));
}

std::shared_ptr<OsPersistentContainer> OsPersistentContainer::create(std::string name, std::shared_ptr<OsManagedObjectModel> model)
{
    auto container = std::shared_ptr<OsPersistentContainer>(new OsPersistentContainer);
    container->m_coordinator = OsPersistentStoreCoordinator::create(std::move(model));
    container->m_descriptions = { OsPersistentStoreDescription(defaultDirectoryURL().appendingPathComponent(name + ".sqlite")) };
    container->m_name = std::move(name);
    return container;
}

OsURL OsPersistentContainer::defaultDirectoryURL()
{
    return OsURL::fileURL(OsDeviceFolder::applicationSupportPath(), true);
}

void OsPersistentContainer::loadPersistentStores(std::function<void(OsPersistentStoreDescription const&, std::optional<OsError>)> completion)
{
    for (auto const& description : m_descriptions)
        m_coordinator->addPersistentStoreWithDescription(description, completion);
}

std::shared_ptr<OsManagedObjectContext> OsPersistentContainer::viewContext()
{
    std::lock_guard guard(m_lock);
    if (!m_viewContext) {
        m_viewContext = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::MainQueue);
        m_viewContext->setPersistentStoreCoordinator(m_coordinator);
        m_viewContext->setName("viewContext");
    }
    return m_viewContext;
}

std::shared_ptr<OsManagedObjectContext> OsPersistentContainer::newBackgroundContext()
{
    auto context = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(m_coordinator);
    return context;
}

void OsPersistentContainer::performBackgroundTask(std::function<void(std::shared_ptr<OsManagedObjectContext> const&)> block)
{
    if (!block)
        return;
    auto context = newBackgroundContext();
    context->perform([context, block = std::move(block)] { block(context); });
}
