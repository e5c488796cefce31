// The scene store over a real profile file: a profile "Tester" in a per-user folder of the test's
// own, written and read back as a new run would. (Apart from the store fixture: the profile
// document's header does not go with the game ini's.)
#pragma once

#include "QstGameControllerSceneStoreFixture.h"

#include "src/Profiles.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace QuestTest {

class ProfileFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        mUserDir = ScratchDir() + "/qs2-user-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(mUserDir);
        std::filesystem::create_directories(mUserDir + "/profiles");
        Profiles::SetPerUserFolder(std::wstring(mUserDir.begin(), mUserDir.end()));
        Profiles* profiles = Profiles::Instance();
        profiles->PreloadProfiles();
        profiles->CreateProfile(L"Tester");
        profiles->SelectProfile(L"Tester");
        profiles->SaveCurrentProfile();
    }
    void TearDown() override
    {
        StoreFixture::TearDown();
        Profiles::Instance()->PreloadProfiles();
        std::filesystem::remove_all(mUserDir);
        ::unsetenv("PAVO_BOX_ANSWER");
    }

    // The profile written to its file and read back from it.
    static void ReloadProfile()
    {
        Profiles* profiles = Profiles::Instance();
        profiles->SaveCurrentProfile();
        profiles->PreloadProfiles();
        profiles->SelectProfile(L"Tester");
        ASSERT_TRUE(profiles->LoadCurrentProfile());
    }
    static bool Has(const std::string& section, const std::string& key)
    {
        return Profiles::Instance()->HasValue(section, key);
    }
    static std::string Value(const std::string& section, const std::string& key)
    {
        return Profiles::Instance()->GetString(section, key);
    }
    static void Set(const std::string& section, const std::string& key, const std::string& text)
    {
        Profiles::Instance()->SetValue(section, key, text);
    }
    // Names of the fields on screen, bottom first.
    static std::vector<std::string> Stack(Pavo::QstScene* scene)
    {
        std::vector<std::string> names;
        for (Pavo::QstField* field : scene->mFieldStack)
            names.push_back(field->mName);
        return names;
    }
    static std::string StateOf(Pavo::QstScene* scene, const std::string& item)
    {
        Pavo::QstItem* found = scene->FindItem(item);
        return found && found->mCurrentState ? found->mCurrentState->mName : "?";
    }

    std::string mUserDir;
};

} // namespace QuestTest
