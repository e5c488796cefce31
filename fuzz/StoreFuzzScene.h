// The store targets' scene over the quest fuzz folder's painted hall: fields "main", "close" and
// "mat", a visible group, items with two states each, written as "data\scenes\fuzz.xml".
#pragma once

#include "QuestSceneFolder.h"

#include <fstream>

namespace FuzzQuest {

inline const char* const kStoreScene = R"(<Scene ambient_sounds="">
  <Field name="main" mask="room/">
    <Item name="key"><State name="normal" image="room/key"/><State name="taken"/></Item>
    <Item name="door" start_state="closed">
      <State name="open" image="room/door_open"/><State name="closed" image="room/door"/>
    </Item>
    <VisibleGroup name="dust" mask="room/_"/>
  </Field>
  <Field name="close" mask="room/door">
    <Item name="latch"><State name="normal" image="room/door"/><State name="broken"/></Item>
  </Field>
  <Field name="mat" mask="room/exit">
    <Item name="coin"><State name="normal" image="room/exit"/><State name="gone"/></Item>
  </Field>
</Scene>
)";

// Once per process.
inline bool SetUpStoreScene(const char* prefix)
{
    if (!SetUpFolder(prefix))
        return false;
    std::ofstream file("data/scenes/fuzz.xml", std::ios::binary);
    file << kStoreScene;
    return static_cast<bool>(file);
}

} // namespace FuzzQuest
