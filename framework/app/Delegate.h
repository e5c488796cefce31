// A callback bound to an object: the object and one of its member functions. Widgets, scenes
// and panels hold delegates with different signatures, so the signature is checked when the
// delegate is called: a call with other argument types is a programming error (asserted) and
// calls nothing. Calling an empty delegate does nothing.
#pragma once

#include <cassert>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Pavo {

class Delegate
{
public:
    Delegate() = default;

    template <class T, class R, class... A> Delegate(T* object, R (T::*method)(A...))
    {
        Bind(object, method);
    }

    template <class T, class R, class... A> void Bind(T* object, R (T::*method)(A...))
    {
        using Method = R (T::*)(A...);
        static_assert(sizeof(Method) <= sizeof(mMethod), "member function pointer too large");
        Clear();
        if (!object || !method)
            return;
        mObject = object;
        std::memcpy(mMethod, &method, sizeof(Method));
        mSignature = &typeid(R(A...));
        mThunk = reinterpret_cast<void (*)()>(&Thunk<T, R, A...>);
    }

    template <class T, class R, class... A> Delegate(T* object, R (T::*method)(A...) const)
    {
        Bind(object, method);
    }

    template <class T, class R, class... A> void Bind(T* object, R (T::*method)(A...) const)
    {
        using Method = R (T::*)(A...) const;
        static_assert(sizeof(Method) <= sizeof(mMethod), "member function pointer too large");
        Clear();
        if (!object || !method)
            return;
        mObject = const_cast<std::remove_const_t<T>*>(object);
        std::memcpy(mMethod, &method, sizeof(Method));
        mSignature = &typeid(R(A...));
        mThunk = reinterpret_cast<void (*)()>(&ConstThunk<T, R, A...>);
    }

    void Clear()
    {
        mObject = nullptr;
        mThunk = nullptr;
        mSignature = nullptr;
        std::memset(mMethod, 0, sizeof mMethod);
    }

    bool IsEmpty() const { return mObject == nullptr && mThunk == nullptr; }
    bool IsBound() const { return !IsEmpty(); }

    // Calls the function on the object; R and the argument types must be those it was bound with.
    template <class R = void, class... A> R Invoke(A... args) const
    {
        if (IsEmpty() || !Matches<R, A...>()) {
            assert(IsEmpty() && "Delegate called with a signature it was not bound with");
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        auto thunk = reinterpret_cast<R (*)(void*, const void*, A...)>(mThunk);
        return thunk(mObject, mMethod, std::forward<A>(args)...);
    }

    // The XML-driven callbacks: the function is given a value and the node it came from.
    template <class V, class N> void InvokeWithNode(V value, N* node) const
    {
        Invoke<void, V, N*>(value, node);
    }

    template <class R, class... A> bool Matches() const
    {
        return mSignature != nullptr && *mSignature == typeid(R(A...));
    }

    bool operator==(const Delegate& o) const
    {
        return mObject == o.mObject && mThunk == o.mThunk &&
               std::memcmp(mMethod, o.mMethod, sizeof mMethod) == 0;
    }
    bool operator!=(const Delegate& o) const { return !(*this == o); }

private:
    template <class T, class R, class... A> static R Thunk(void* object, const void* methodBytes, A... args)
    {
        R (T::*method)(A...);
        std::memcpy(&method, methodBytes, sizeof method);
        return (static_cast<T*>(object)->*method)(std::forward<A>(args)...);
    }

    template <class T, class R, class... A>
    static R ConstThunk(void* object, const void* methodBytes, A... args)
    {
        R (T::*method)(A...) const;
        std::memcpy(&method, methodBytes, sizeof method);
        return (static_cast<const T*>(object)->*method)(std::forward<A>(args)...);
    }

    void* mObject = nullptr;
    void (*mThunk)() = nullptr;
    const std::type_info* mSignature = nullptr;
    alignas(void*) unsigned char mMethod[2 * sizeof(void*)] = {};
};

} // namespace Pavo
