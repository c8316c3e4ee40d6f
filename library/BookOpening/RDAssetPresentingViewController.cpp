#include "RDAssetPresentingViewController.h"

#include "RDLastOpenBookManager.h"

#include "OsUserDefaults.h"

std::optional<std::string> RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto book = defaults->objectForKey(RDLastOpenBookManager::lastBookKey);
    if (!book.isString() || book.stringValue().empty())
        return std::nullopt;
    if (!defaults->boolForKey(RDLastOpenBookManager::lastBookSucceededKey)) {
        defaults->removeObjectForKey(RDLastOpenBookManager::lastBookKey);
        return std::nullopt;
    }
    return book.stringValue();
}
