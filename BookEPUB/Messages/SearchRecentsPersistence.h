#pragma once

#include "OsObject.h"
#include "SearchRecentsPersisting.h"
#include "Stack.h"

class OsUserDefaults;

// The recent in-book search terms, kept in the user defaults so that they
// outlive the book and the process. At most ten are kept (a longer list that
// an older store left is taken whole and shrinks one term per addition).
// Main thread only.
class SearchRecentsPersistence : public OsObject, public SearchRecentsPersisting {
public:
    static constexpr char const* recentSearchTermsKey = "BookEPUB.SearchRecentsPersisting.recentSearchTerms";
    static constexpr int64_t capacity = 10;

    // The one instance every book uses, over the standard defaults.
    static std::shared_ptr<SearchRecentsPersistence> shared();
    static std::shared_ptr<SearchRecentsPersistence> create(std::shared_ptr<OsUserDefaults> userDefaults);

    std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> publisher() const override { return m_publisher; }
    // Always what the defaults hold, so another writer of the key is seen.
    std::vector<std::string> recentSearchTerms() const override;
    void add(std::string const& searchTerm) override;
    void clearSearchTerms() override;

private:
    explicit SearchRecentsPersistence(std::shared_ptr<OsUserDefaults>);
    void storeAndAnnounce();

    std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> const m_publisher;
    Stack<std::string> m_stringStack { capacity };
    std::shared_ptr<OsUserDefaults> const m_userDefaults;
};

// An in-memory stand-in with the same behaviour and a bound of three, for
// screens shown without a store.
class SearchRecentsPersistenceMock : public OsObject, public SearchRecentsPersisting {
public:
    static std::shared_ptr<SearchRecentsPersistenceMock> create();

    std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> publisher() const override { return m_publisher; }
    std::vector<std::string> recentSearchTerms() const override { return m_stringStack.stackContents; }
    void add(std::string const& searchTerm) override;
    void clearSearchTerms() override;

private:
    SearchRecentsPersistenceMock() = default;

    std::shared_ptr<OsPassthroughSubject<std::vector<std::string>>> const m_publisher
        = OsPassthroughSubject<std::vector<std::string>>::create();
    Stack<std::string> m_stringStack { 3 };
};
