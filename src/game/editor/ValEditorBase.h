// A panel row bound to one value: either to a variable of the caller, which the row follows every
// frame, or to a delegate that receives each edited value. Exactly one of the two is set.
#pragma once

#include "framework/base/Delegate.h"

namespace Pavo {

template <class T, class Base> class ValEditorBase : public Base
{
public:
    Delegate<void(T)> mOnChange;
    T* mBound = nullptr;
    // The value the row shows.
    T mCached{};

    explicit ValEditorBase(T* bound) : mBound(bound), mCached(*bound) {}
    ValEditorBase(T initial, const Delegate<void(T)>& onChange) : mOnChange(onChange), mCached(initial) {}

    // Makes the widget show `mCached`.
    virtual void ShowValue() = 0;
    // An edited value: to the delegate, or into the variable when it differs.
    virtual void SetValue(const T& value)
    {
        mCached = value;
        if (!mBound)
            mOnChange(value);
        else if (*mBound != value)
            *mBound = value;
    }

    // Shows a value without writing it back or calling the delegate.
    void Display(const T& value)
    {
        mCached = value;
        ShowValue();
    }

    // Rows bound by a delegate are not polled.
    void Update() override
    {
        Base::Update();
        if (mBound && *mBound != mCached) {
            mCached = *mBound;
            ShowValue();
        }
    }
};

} // namespace Pavo
