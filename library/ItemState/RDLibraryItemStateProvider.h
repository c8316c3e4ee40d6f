#pragma once

#include "OsObject.h"

class RDLibrary;

// The state of library items as the store scripts see them. Created with the
// library at launch; its answers come with its part of the library.
class RDLibraryItemStateProvider : public OsObject {
public:
    static std::shared_ptr<RDLibraryItemStateProvider> create(std::shared_ptr<RDLibrary> const& library)
    {
        auto provider = std::shared_ptr<RDLibraryItemStateProvider>(new RDLibraryItemStateProvider);
        provider->m_library = library;
        return provider;
    }
    std::shared_ptr<RDLibrary> library() const { return m_library.lock(); }

private:
    RDLibraryItemStateProvider() = default;
    std::weak_ptr<RDLibrary> m_library;
};
