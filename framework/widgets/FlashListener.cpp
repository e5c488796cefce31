/*
 * Default listener handlers do nothing, so a subclass overrides only the events it needs.
 */
#include "framework/widgets/FlashListener.h"

namespace Pavo {

void FlashListener::OnMovieEnded(int32_t) {}

void FlashListener::OnMovieCommand(int32_t, const std::string&, const std::string&) {}

} // namespace Pavo
