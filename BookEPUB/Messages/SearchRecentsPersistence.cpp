#include "SearchRecentsPersistence.h"

#include "OsUserDefaults.h"

#include <algorithm>

namespace SearchRecentsDetail {

// Whether a term may join the list: not empty, and not already there (an
// existing term keeps its place rather than moving to the front).
bool admits(Stack<std::string> const& stack, std::string const& term)
{
    return !term.empty() && std::find(stack.stackContents.begin(), stack.stackContents.end(), term) == stack.stackContents.end();
}

}

std::shared_ptr<SearchRecentsPersistence> SearchRecentsPersistence::shared()
{
    static auto instance = create(OsUserDefaults::standardUserDefaults());
    return instance;
}

std::shared_ptr<SearchRecentsPersistence> SearchRecentsPersistence::create(std::shared_ptr<OsUserDefaults> userDefaults)
{
    return std::shared_ptr<SearchRecentsPersistence>(new SearchRecentsPersistence(std::move(userDefaults)));
}

SearchRecentsPersistence::SearchRecentsPersistence(std::shared_ptr<OsUserDefaults> userDefaults)
    : m_publisher(OsPassthroughSubject<std::vector<std::string>>::create())
    , m_userDefaults(std::move(userDefaults))
{
    m_stringStack.stackContents = recentSearchTerms();
}

std::vector<std::string> SearchRecentsPersistence::recentSearchTerms() const
{
    // A value of another kind reads as no terms; the next change overwrites it.
    return m_userDefaults->stringArrayForKey(recentSearchTermsKey).value_or(std::vector<std::string> {});
}

void SearchRecentsPersistence::add(std::string const& searchTerm)
{
    if (!SearchRecentsDetail::admits(m_stringStack, searchTerm))
        return;
    m_stringStack.push(searchTerm);
    storeAndAnnounce();
}

void SearchRecentsPersistence::clearSearchTerms()
{
    m_stringStack.clear();
    storeAndAnnounce();
}

void SearchRecentsPersistence::storeAndAnnounce()
{
    OsArray stored;
    for (auto const& term : m_stringStack.stackContents)
        stored.push_back(OsValue(term));
    m_userDefaults->setObject(OsValue(std::move(stored)), recentSearchTermsKey);
    m_publisher->send(m_stringStack.stackContents);
}

std::shared_ptr<SearchRecentsPersistenceMock> SearchRecentsPersistenceMock::create()
{
    return std::shared_ptr<SearchRecentsPersistenceMock>(new SearchRecentsPersistenceMock());
}

void SearchRecentsPersistenceMock::add(std::string const& searchTerm)
{
    if (!SearchRecentsDetail::admits(m_stringStack, searchTerm))
        return;
    m_stringStack.push(searchTerm);
    m_publisher->send(m_stringStack.stackContents);
}

void SearchRecentsPersistenceMock::clearSearchTerms()
{
    m_stringStack.clear();
    m_publisher->send(m_stringStack.stackContents);
}
