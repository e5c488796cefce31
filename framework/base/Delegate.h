// A callback bound to an object: the object and one of its member functions. The delegate's type
// names the call signature, so a call converts its arguments exactly as a plain C++ call would
// (a const reference parameter takes a value, a float takes a double, a base-class pointer takes a
// derived one) and arguments that cannot convert fail to compile. The bound method may have any
// signature the delegate's arguments can call. Calling an empty delegate does nothing and returns
// a value-initialised result.
#pragma once

#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace Pavo {

template <class Signature> class Delegate;

template <class R, class... A> class Delegate<R(A...)>
{
public:
    Delegate() = default;

    template <class T, class M> Delegate(T* object, M method) { Bind(object, method); }

    template <class T, class M> void Bind(T* object, M method)
    {
        static_assert(std::is_member_function_pointer_v<M>, "a delegate binds a member function");
        static_assert(std::is_invocable_r_v<R, M, T*, A...>,
                      "the method cannot be called with the delegate's arguments and result");
        static_assert(sizeof(M) <= sizeof(mMethod), "member function pointer too large");
        Clear();
        if (!object || !method)
            return;
        mObject = const_cast<void*>(static_cast<const void*>(object));
        std::memcpy(mMethod, &method, sizeof(M));
        mThunk = &Thunk<T, M>;
    }

    void Clear()
    {
        mObject = nullptr;
        mThunk = nullptr;
        std::memset(mMethod, 0, sizeof mMethod);
    }

    bool IsEmpty() const { return mThunk == nullptr; }
    bool IsBound() const { return !IsEmpty(); }

    R Invoke(A... args) const
    {
        if (IsEmpty()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return mThunk(mObject, mMethod, std::forward<A>(args)...);
    }

    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

    // The XML-driven callbacks: the function is given a value and the node it came from.
    template <class V, class N> void InvokeWithNode(V&& value, N* node) const
    {
        static_assert(sizeof...(A) == 2, "InvokeWithNode calls a delegate of a value and a node");
        Invoke(std::forward<V>(value), node);
    }

    bool operator==(const Delegate& o) const
    {
        return mObject == o.mObject && mThunk == o.mThunk &&
               std::memcmp(mMethod, o.mMethod, sizeof mMethod) == 0;
    }
    bool operator!=(const Delegate& o) const { return !(*this == o); }

private:
    template <class T, class M> static R Thunk(void* object, const void* methodBytes, A... args)
    {
        M method;
        std::memcpy(&method, methodBytes, sizeof method);
        if constexpr (std::is_void_v<R>)
            std::invoke(method, static_cast<T*>(object), std::forward<A>(args)...);
        else
            return std::invoke(method, static_cast<T*>(object), std::forward<A>(args)...);
    }

    void* mObject = nullptr;
    R (*mThunk)(void*, const void*, A...) = nullptr;
    alignas(void*) unsigned char mMethod[2 * sizeof(void*)] = {};
};

// Delegate d(&object, &Class::Method) takes the method's own signature.
template <class T, class C, class R, class... A> Delegate(T*, R (C::*)(A...)) -> Delegate<R(A...)>;
template <class T, class C, class R, class... A> Delegate(T*, R (C::*)(A...) const) -> Delegate<R(A...)>;

} // namespace Pavo
