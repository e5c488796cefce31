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
        std::string xml = ReadMinigameData("scenes/mg3a_room.xml");
        if (!from.empty()) {
            const size_t at = xml.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                xml.replace(at, from.size(), to);
        }
        return xml;
    }
    Pavo::QstScene* LoadMg3aRoom(const std::string& from = "", const std::string& to = "")
    {
        return LoadScene("mg3a_room", RoomXml(from, to), "mg3a_room");
    }
    template <class T> T* OpenGame(const std::string& name)
    {
        T* field = Open<T>(name);
        if (field && Tutorial())
            CloseTutorial();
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
