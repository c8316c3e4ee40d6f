#include "OsPersistentStoreDescription.h"

OsPersistentStoreDescription OsPersistentStoreDescription::persistentStoreDescriptionWithPath(std::string const& path)
{
    return OsPersistentStoreDescription(OsURL::fileURL(path));
}

void OsPersistentStoreDescription::setOption(OsValue value, std::string const& key)
{
    if (key == OsReadOnlyPersistentStoreOption)
        m_readOnly = value.boolValue();
    else if (key == OsMigratePersistentStoresAutomaticallyOption)
        m_migrate = value.boolValue();
    else if (key == OsInferMappingModelAutomaticallyOption)
        m_infer = value.boolValue();
    else if (key == OsPersistentStoreTimeoutOption)
        m_timeout = value.realValue(m_timeout);
    else if (key == OsSQLitePragmasOption && value.isDictionary())
        m_pragmas = value.dictionaryValue();
    else if (value.isNull())
        m_options.remove(key);
    else
        m_options.set(key, std::move(value));
}

OsDictionary OsPersistentStoreDescription::effectiveOptions() const
{
    OsDictionary options = m_options;
    options.set(OsReadOnlyPersistentStoreOption, m_readOnly);
    options.set(OsMigratePersistentStoresAutomaticallyOption, m_migrate);
    options.set(OsInferMappingModelAutomaticallyOption, m_infer);
    options.set(OsPersistentStoreTimeoutOption, m_timeout);
    if (!m_pragmas.empty())
        options.set(OsSQLitePragmasOption, m_pragmas);
    return options;
}
