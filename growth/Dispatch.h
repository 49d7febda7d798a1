#pragma once
// Helpers shared by the library's objects: late-bound argument access, operation lookup by name, run-time
// errors as failed late-bound calls, and creation of an object answering one interface.

#include "ClassFactory.h"
#include "RuntimeError.h"
#include "VectorState.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace growth {

// The argument i of a late-bound call when it is a reference of the declared type.
template <typename T>
bool Get(const std::vector<DispatchArgument> &args, std::size_t i, T *&out)
{
    if (const auto *p = std::get_if<T *>(&args[i]); p && *p) {
        out = *p;
        return true;
    }
    return false;
}

// The dispatch id of an operation's name, compared without regard to case.
template <std::size_t N>
Result IdOfName(const std::pair<const char *, long> (&names)[N], const std::string &name, long &dispId)
{
    for (const auto &[n, id] : names)
        if (SameIdentity(n, name.c_str())) {
            dispId = id;
            return ResultOk;
        }
    return ResultUnknownName;
}

// Runs one operation of an object, from clear upper halves of the vector registers (VectorState.h)
// whatever its caller left there. The only exception that leaves it is a run-time error: running out of
// memory is error 7, any other failure error 51.
template <typename Operation>
decltype(auto) Guarded(Operation &&operation)
{
    ClearVectorUpperHalves();
    try {
        return operation();
    } catch (const rt::RuntimeError &) {
        throw;
    } catch (const std::bad_alloc &) {
        rt::Raise(rt::ErrOutOfMemory);
    } catch (const std::length_error &) {
        rt::Raise(rt::ErrOutOfMemory);
    } catch (...) {
        rt::Raise(rt::ErrInternal);
    }
}

// Runs a late-bound call; a run-time error fails it with the error, and no exception leaves it.
template <typename Call>
Result InvokeGuarded(rt::RuntimeError *error, Call call)
{
    try {
        try {
            return Guarded(call);
        } catch (const rt::RuntimeError &e) {
            if (error)
                *error = e;
            return ResultException;
        }
    } catch (...) {
        // Copying the error's text ran out of memory.
        return ResultOutOfMemory;
    }
}

// A new Object answering `iid` (one reference held by the caller), or the failure code.
template <typename Object>
Result CreateObject(const char *iid, void **out)
{
    if (!out)
        return ResultPointer;
    *out = nullptr;
    auto *object = new (std::nothrow) Object;
    if (!object)
        return ResultOutOfMemory;
    const Result r = object->QueryInterface(iid, out);
    object->Release();
    return r;
}

} // namespace growth
