#include "OsObject.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

std::string OsDemangle(char const* mangled)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0 || !demangled)
        return mangled;
    std::string result(demangled);
    std::free(demangled);
    return result;
}

std::string OsObject::className() const
{
    return OsDemangle(typeid(*this).name());
}
