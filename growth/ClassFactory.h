#pragma once
// The library's small object layer: reference-counted objects that answer queries for interface
// identities, class factories, the four exported entry points, and the per-class identity resources.
// Identities are GUID strings ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", compared without regard to case).

#include "AutoArray.h"
#include "RuntimeError.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace growth {

// Result codes of the entry points and the object layer (the platform's values).
enum Result : std::int32_t {
    ResultOk = 0,
    ResultFalse = 1,
    ResultNoInterface = static_cast<std::int32_t>(0x80004002),
    ResultPointer = static_cast<std::int32_t>(0x80004003),
    ResultFail = static_cast<std::int32_t>(0x80004005),
    ResultOutOfMemory = static_cast<std::int32_t>(0x8007000E),
    ResultNoAggregation = static_cast<std::int32_t>(0x80040110),
    ResultClassNotAvailable = static_cast<std::int32_t>(0x80040111),
    ResultRegisterClass = static_cast<std::int32_t>(0x80040201),
    ResultMemberNotFound = static_cast<std::int32_t>(0x80020003),
    ResultTypeMismatch = static_cast<std::int32_t>(0x80020005),
    ResultUnknownName = static_cast<std::int32_t>(0x80020006),
    ResultException = static_cast<std::int32_t>(0x80020009),
    ResultBadParamCount = static_cast<std::int32_t>(0x8002000E),
};

// Identities of the two base interfaces.
inline constexpr const char *InterfaceUnknown = "{00000000-0000-0000-C000-000000000046}";
inline constexpr const char *InterfaceClassFactory = "{00000001-0000-0000-C000-000000000046}";
inline constexpr const char *InterfaceDispatch = "{00020400-0000-0000-C000-000000000046}";

bool SameIdentity(const char *a, const char *b);

class IObject {
public:
    virtual long AddRef() = 0;
    virtual long Release() = 0;
    // Gives the object's interface for `iid` (with a reference added) or ResultNoInterface.
    virtual Result QueryInterface(const char *iid, void **out) = 0;

protected:
    virtual ~IObject() = default;
};

// One argument of a late-bound call, passed by reference.
using DispatchArgument = std::variant<double *, float *, short *, int *, bool *, std::string *, rt::DoubleArray *,
                                      rt::BoolArray *, rt::IntArray *>;

// The late-bound side of a dual interface: operations by dispatch id, arguments in declaration order.
class IDispatchable : public IObject {
public:
    virtual Result GetIDOfName(const std::string &name, long &dispId) = 0;
    // ResultException with `error` filled when the operation fails with a run-time error.
    virtual Result Invoke(long dispId, const std::vector<DispatchArgument> &arguments, rt::RuntimeError *error) = 0;
};

class IClassFactory : public IObject {
public:
    virtual Result CreateInstance(IObject *outer, const char *iid, void **out) = 0;
    virtual Result LockServer(bool lock) = 0;
};

// Counts of live objects and server locks, for DllCanUnloadNow.
void ObjectCreated();
void ObjectDestroyed();
long LiveObjects();

// Reference counting shared by the library's objects; deleting the last reference destroys the object.
template <typename Interface>
class RefCounted : public Interface {
public:
    RefCounted() { ObjectCreated(); }
    long AddRef() override { return ++refs_; }
    long Release() override
    {
        const long left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~RefCounted() override { ObjectDestroyed(); }

private:
    std::atomic<long> refs_{1};
};

// A held reference that releases itself.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T *adopted) : p_(adopted) {}
    Ref(const Ref &other) : p_(other.p_) { if (p_) p_->AddRef(); }
    Ref(Ref &&other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    Ref &operator=(Ref other) noexcept { std::swap(p_, other.p_); return *this; }
    ~Ref() { if (p_) p_->Release(); }
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    T &operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void **out() { reset(); return reinterpret_cast<void **>(&p_); }
    void reset() { if (p_) p_->Release(); p_ = nullptr; }

private:
    T *p_ = nullptr;
};

// A creatable class of the library: its name, identities and how to make an instance.
struct ClassInfo {
    const char *name;                      // "Quendal"
    const char *classId;
    std::vector<const char *> interfaces;  // identities the default interface answers, earlier first
    const char *resourceName;              // "_IID_QUENDAL"
    // Creates an object (one reference) answering `iid`; nullptr while the class is not built.
    Result (*create)(const char *iid, void **out);
};

// The library's classes, in type-library order.
const std::vector<ClassInfo> &Classes();

// Class units plug their creators in with a static ClassCreator object.
struct ClassCreator {
    ClassCreator(const char *classId, Result (*create)(const char *iid, void **out));
};

// The identity resource of a class: a 32-bit byte count followed by the interface identities as 16-byte
// GUIDs (little-endian fields). Empty for an unknown name.
std::vector<std::uint8_t> IdentityResource(const std::string &name);
// A GUID string as its 16 bytes; false when the text is not a GUID.
bool GuidBytes(const std::string &text, std::uint8_t out[16]);

} // namespace growth

// The entry points are the only names the library exports: the rest of it, and the platform core linked
// into it, stays inside, so that a program with its own copy of the platform core holds one of each class.
#define GROWTH_EXPORT __attribute__((visibility("default")))

extern "C" {
// ResultOk when no object of the library is alive and no factory is locked, else ResultFalse.
GROWTH_EXPORT growth::Result DllCanUnloadNow();
// The class factory of a class by class identity; ResultClassNotAvailable for an unknown class.
GROWTH_EXPORT growth::Result DllGetClassObject(const char *classId, const char *iid, void **out);
// Writes (or removes) the type library, class and interface entries in the per-user registry file.
GROWTH_EXPORT growth::Result DllRegisterServer();
GROWTH_EXPORT growth::Result DllUnregisterServer();
}
