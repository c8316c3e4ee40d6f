#include "OsApplicationMain.h"

#include "OsApplicationHost.h"

int OsApplicationMain(int argc, char** argv, char const* applicationClassName, char const* delegateClassName)
{
    OsApplicationHost::Configuration configuration;
    for (int i = 0; i < argc; ++i)
        configuration.arguments.emplace_back(argv[i] ? argv[i] : "");
    configuration.applicationClassName = applicationClassName ? applicationClassName : "";
    configuration.delegateClassName = delegateClassName ? delegateClassName : "";
    configuration.opensWindow = true;
    return OsApplicationHost::run(std::move(configuration));
}
