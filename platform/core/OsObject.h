#pragma once

#include <memory>
#include <string>

// Base of every reference type. Objects are held by shared_ptr and built by a
// static create() that finishes set-up once the object is owned, because
// weak_from_this() is empty inside a constructor.
class OsObject : public std::enable_shared_from_this<OsObject> {
public:
    OsObject() = default;
    OsObject(OsObject const&) = delete;
    OsObject& operator=(OsObject const&) = delete;
    virtual ~OsObject() = default;

    // The runtime class name, as the object runtime and logs see it. Defaults
    // to the C++ class name; a class exported under another name overrides it.
    virtual std::string className() const;

    template<class T> std::shared_ptr<T> sharedAs() { return std::static_pointer_cast<T>(shared_from_this()); }
    template<class T> std::shared_ptr<T const> sharedAs() const { return std::static_pointer_cast<T const>(shared_from_this()); }
    template<class T> std::weak_ptr<T> weakAs() { return std::weak_ptr<T>(std::static_pointer_cast<T>(weak_from_this().lock())); }
};

// The demangled name of a C++ type, for class names and messages.
std::string OsDemangle(char const* mangled);
