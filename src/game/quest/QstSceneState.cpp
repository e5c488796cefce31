#include "src/game/quest/QstScene.h"

namespace Pavo {

bool QstScene::IsPlainSceneName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace Pavo
