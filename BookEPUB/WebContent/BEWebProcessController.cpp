#include "BEWebProcessController.h"

#include "OsDispatch.h"
#include "OsFont.h"

std::shared_ptr<BEWebProcessController> BEWebProcessController::create()
{
    return std::shared_ptr<BEWebProcessController>(new BEWebProcessController);
}

void BEWebProcessController::registerFontFamily(std::string const& family, std::function<void(bool)> completion)
{
    bool available = OsFontCatalog::isFamilyAvailable(family);
    OsDispatchQueue::main()->async([completion = std::move(completion), available] { completion(available); });
}

void BEWebProcessController::enableAXWithIdentifier(std::string const& identifier)
{
    m_enabledAXIdentifiers.push_back(identifier);
}

void BEWebProcessController::updateAXCurrentReadingStateWithMessage(std::string const& message, OsDictionary const& value)
{
    m_readingStateMessages.emplace_back(message, value);
}
