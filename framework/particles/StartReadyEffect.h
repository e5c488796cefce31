// The hint compass's ready effect: started once, centred on the compass's back image.
#pragma once

#include <string>

namespace Pavo {

class Image;
class ParticlesCommon;

// Nothing when an effect is already held; otherwise makes one by name into current and starts it
// at the centre of the back image (in the compass's own coordinates).
void StartReadyEffect(ParticlesCommon*& current, const std::string& effectName, Image* backImage);

} // namespace Pavo
