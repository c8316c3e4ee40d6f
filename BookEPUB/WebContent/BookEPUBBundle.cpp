#include "BookEPUBBundle.h"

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
    auto dot = fileName.rfind('.');
    std::string name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::string type = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    std::string text;
    if (auto data = BookEPUBBundle()->dataForResource("scripts/" + name, type))
        text.assign(data->begin(), data->end());
    else
        BookEPUBLog().fault("Missing engine script {}: {}", OsPublic(fileName), OsPublic(data.error().description()));
    return sources->emplace(fileName, std::move(text)).first->second;
}
