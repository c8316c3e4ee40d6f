#include "BookEPUBBundle.h"

#include "BEResources.h"
#include "BookEPUBLog.h"

#include <map>
#include <mutex>

std::shared_ptr<OsBundle> BookEPUBBundle()
{
    static std::shared_ptr<OsBundle> const bundle = [] {
        std::vector<std::string> folders;
        for (auto const& folder : OsBundle::mainBundle()->resourceFolders())
            folders.push_back(folder + "/BookEPUB");
        return OsBundle::create("com.kestrane.Folira.BookEPUB", folders);
    }();
    return bundle;
}

std::string const& BookEPUBScriptSource(std::string const& fileName)
{
    static std::mutex lock;
    static auto* sources = new std::map<std::string, std::string>();
    std::lock_guard guard(lock);
    if (auto found = sources->find(fileName); found != sources->end())
        return found->second;
    // The installed copy beside the program, else the one compiled in.
    std::string text;
    if (auto found = BEResourceText(fileName))
        text = std::move(*found);
    else
        BookEPUBLog().fault("Missing engine script {}", OsPublic(fileName));
    return sources->emplace(fileName, std::move(text)).first->second;
}
