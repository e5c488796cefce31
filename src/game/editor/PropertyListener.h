// Told by a row of the editor's property panel that the row changed its height.
#pragma once

namespace Pavo {

class PropertyBase;

class PropertyListener
{
public:
    virtual ~PropertyListener();
    virtual void OnPropertyChanged(PropertyBase* changed);
};

} // namespace Pavo
