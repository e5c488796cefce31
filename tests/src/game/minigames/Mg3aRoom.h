// The room of the gorelka and chain tests (data/scenes/mg3a_room.xml over the layer set mg3a_room),
// with the gorelka's tutorial text.
#pragma once

#include "MinigameHarness.h"

namespace MinigameTest {

class Mg3aRoom : public MinigameHarness
{
protected:
    void SetUp() override
    {
        MinigameHarness::SetUp();
        WriteLang(L"[Tutor]\r\ngorelka=Put the parts on in their order\r\n");
    }
    // The room's XML with one text replaced (a field's attributes changed for a test).
    static std::string RoomXml(const std::string& from = "", const std::string& to = "")
    {
        return ReadMinigameData("scenes/mg3a_room.xml", from, to);
    }
    Pavo::QstScene* LoadMg3aRoom(const std::string& from = "", const std::string& to = "")
    {
        return LoadScene("mg3a_room", RoomXml(from, to), "mg3a_room");
    }
    // Opened with its tutorial closed, and the sounds so far taken as heard.
    template <class T> T* OpenGameQuietly(const std::string& name)
    {
        T* field = OpenGame<T>(name);
        NewSounds();
        return field;
    }
    // Press at `from`, drag through the middle to `to` and release there (screen coordinates).
    void DragFromTo(Pavo::Point from, Pavo::Point to)
    {
        Move(from.mX, from.mY);
        Press(from.mX, from.mY);
        Drag((from.mX + to.mX) / 2, (from.mY + to.mY) / 2);
        Drag(to.mX, to.mY);
        Release(to.mX, to.mY);
    }
};

} // namespace MinigameTest
