#include "OsUserDefaultsObservation.h"

#include "OsUserDefaults.h"

std::shared_ptr<OsUserDefaultsObservation> OsUserDefaultsObservation::create(std::weak_ptr<OsUserDefaults> defaults, uint64_t identifier)
{
    auto observation = std::shared_ptr<OsUserDefaultsObservation>(new OsUserDefaultsObservation);
    observation->m_defaults = std::move(defaults);
    observation->m_identifier = identifier;
    return observation;
}

OsUserDefaultsObservation::~OsUserDefaultsObservation()
{
    invalidate();
}

void OsUserDefaultsObservation::invalidate()
{
    if (!m_valid.exchange(false))
        return;
    if (auto defaults = m_defaults.lock())
        defaults->removeObserverWithIdentifier(m_identifier);
}

bool OsUserDefaultsObservation::isValid() const
{
    return m_valid.load();
}
