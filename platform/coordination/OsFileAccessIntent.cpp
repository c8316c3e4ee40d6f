#include "OsFileAccessIntent.h"

OsFileAccessIntent::OsFileAccessIntent(OsURL url, bool writing, uint64_t options)
    : m_url(std::move(url))
    , m_writing(writing)
    , m_options(options)
{
}

std::shared_ptr<OsFileAccessIntent> OsFileAccessIntent::readingIntentWithURL(OsURL url, uint64_t options)
{
    return std::shared_ptr<OsFileAccessIntent>(new OsFileAccessIntent(std::move(url), false, options));
}

std::shared_ptr<OsFileAccessIntent> OsFileAccessIntent::writingIntentWithURL(OsURL url, uint64_t options)
{
    return std::shared_ptr<OsFileAccessIntent>(new OsFileAccessIntent(std::move(url), true, options));
}

OsURL OsFileAccessIntent::URL() const
{
    std::lock_guard guard(m_lock);
    return m_url;
}

void OsFileAccessIntent::setURL(OsURL url)
{
    std::lock_guard guard(m_lock);
    m_url = std::move(url);
}
