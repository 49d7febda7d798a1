/*
 * Keeps the table of creatable classes, hands out their factories and counts what must keep the
 * library loaded. Class units put their creators into the table through static ClassCreator
 * objects; DllGetClassObject then finds a row by class identity and wraps it in a factory, whose
 * CreateInstance calls the creator. Live objects and server locks are counted apart, and
 * DllCanUnloadNow wants both at zero. The identity resources are built from the same table.
 */
#include "ClassFactory.h"

#include "Identities.h"

#include <cctype>
#include <cstring>
#include <new>

namespace growth {

namespace {

// Moved by the constructor and destructor of RefCounted, so a held factory counts as well as a
// model object.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// A local static is built on first use, so a ClassCreator in another unit can register before this
// unit's own globals are initialised.
std::vector<ClassInfo> &ClassTable()
{
    static std::vector<ClassInfo> table = {
        {"Quendal", ids::ClassQuendal, {ids::InterfaceQuendalEarlier, ids::InterfaceQuendal}, "_IID_QUENDAL", nullptr},
        {"Oltjen", ids::ClassOltjen, {ids::InterfaceOltjen}, "_IID_OLTJEN", nullptr},
        {"Williams", ids::ClassWilliams, {ids::InterfaceWilliams}, "_IID_WILLIAMS", nullptr},
    };
    return table;
}

// Refers to its table row without copying it, so rows must not move while a factory lives.
class ClassFactory final : public RefCounted<IClassFactory> {
public:
    explicit ClassFactory(const ClassInfo &info) : info_(info) {}

    Result QueryInterface(const char *iid, void **out) override
    {
        if (!out)
            return ResultPointer;
        *out = nullptr;
        if (!iid || !(SameIdentity(iid, InterfaceUnknown) || SameIdentity(iid, InterfaceClassFactory)))
            return ResultNoInterface;
        // The reference added here belongs to the caller, who must release it.
        AddRef();
        *out = static_cast<IClassFactory *>(this);
        return ResultOk;
    }
    Result CreateInstance(IObject *outer, const char *iid, void **out) override
    {
        if (!out)
            return ResultPointer;
        *out = nullptr;
        if (outer)
            return ResultNoAggregation;
        // The creator needs no null check, because DllGetClassObject makes no factory for a row
        // without one.
        return info_.create(iid, out);
    }
    // Locks are counted, so each one needs its own unlock before the library can report itself
    // unloadable.
    Result LockServer(bool lock) override
    {
        if (lock)
            ++g_locks;
        else
            --g_locks;
        return ResultOk;
    }

private:
    const ClassInfo &info_;
};

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast matters: toupper is undefined for negative char values.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// A null matches nothing, not even another null. Equal lengths are established first, so one index
// serves both strings.
bool SameIdentity(const char *a, const char *b)
{
    if (!a || !b)
        return false;
    const std::size_t n = std::strlen(a);
    if (n != std::strlen(b))
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void ObjectCreated() { ++g_objects; }
void ObjectDestroyed() { --g_objects; }
long LiveObjects() { return g_objects; }

const std::vector<ClassInfo> &Classes() { return ClassTable(); }

// An identity that is not in the table changes nothing; a second registration for the same class
// replaces the first.
ClassCreator::ClassCreator(const char *classId, Result (*create)(const char *iid, void **out))
{
    for (auto &info : ClassTable())
        if (SameIdentity(info.classId, classId))
            info.create = create;
}

bool GuidBytes(const std::string &text, std::uint8_t out[16])
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    // Bytes are gathered here first, so a text that is refused leaves the caller's buffer
    // untouched.
    std::uint8_t raw[16];
    int k = 0;
    for (std::size_t i = 1; i < 37;) {
        if (text[i] == '-') {
            ++i;
            continue;
        }
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The digits "7E" give 7 * 16 + 14 = 126.
        raw[k++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    // The first three fields are stored little-endian.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // For a text starting {6C1B7E2A the raw bytes 6C 1B 7E 2A come out as 2A 7E 1B 6C; the last
    // eight bytes keep their order.
    for (int i = 0; i < 16; ++i)
        out[i] = raw[order[i]];
    return true;
}

std::vector<std::uint8_t> IdentityResource(const std::string &name)
{
    for (const auto &info : Classes()) {
        if (name != info.resourceName)
            continue;
        // The count leaves out its own four bytes. Quendal has two interfaces, so it is 32,
        // written as 32, 0, 0, 0, and the resource is 36 bytes long with its identities at offsets
        // 4 and 20.
        const std::uint32_t count = static_cast<std::uint32_t>(16 * info.interfaces.size());
        std::vector<std::uint8_t> bytes(4 + count);
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(count >> (8 * i));
        for (std::size_t k = 0; k < info.interfaces.size(); ++k)
            GuidBytes(info.interfaces[k], bytes.data() + 4 + 16 * k);
        return bytes;
    }
    return {};
}

} // namespace growth

using namespace growth;

extern "C" Result DllCanUnloadNow()
{
    return g_objects == 0 && g_locks == 0 ? ResultOk : ResultFalse;
}

extern "C" Result DllGetClassObject(const char *classId, const char *iid, void **out)
{
    if (!out)
        return ResultPointer;
    *out = nullptr;
    for (const auto &info : Classes()) {
        if (!SameIdentity(info.classId, classId))
            continue;
        // A class whose creator has not been registered gets the same answer as an unknown one.
        if (!info.create)
            return ResultClassNotAvailable;
        auto *factory = new (std::nothrow) ClassFactory(info);
        if (!factory)
            return ResultOutOfMemory;
        // The new factory already holds one reference and a successful query adds the caller's.
        // The release then leaves just that one, or destroys the factory when the query failed.
        const Result r = factory->QueryInterface(iid, out);
        factory->Release();
        return r;
    }
    return ResultClassNotAvailable;
}
