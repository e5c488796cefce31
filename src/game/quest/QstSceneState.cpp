// What the player changed in a scene, kept in the current profile as XML under [Scenes] <scene>:
// the popups on screen, the fields' own state and the items off their start state.
#include "src/game/quest/QstScene.h"

#include "src/Profiles.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/log/ProcessLog.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace Pavo {

namespace {

const char* const kScenesSection = "Scenes";
const char* const kBaseFieldName = "main";

// Where a scene's saved state comes from, for log lines: the profile's file and entry.
std::string SavedSceneStateSource(const std::string& scene)
{
    return Profiles::Instance()->GetCurrentProfileFile() + " [" + kScenesSection + "] " + scene;
}

} // namespace

bool QstScene::IsPlainSceneName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

std::string QstScene::SaveStateXml()
{
    // The root exists only once something is written into it.
    auto rootElement = std::make_unique<TiXmlElement>("Scene");
    QstXmlElement root(rootElement.get(), QstXmlErrorHandler(this, &QstScene::OnXmlError));

    std::string drawFields;
    for (size_t i = 1; i < mFieldStack.size(); ++i) {
        // A close-up on its way out is closed by the step that closes it (a won game's): a restart
        // must not open it again.
        if (mFieldStack[i]->mOpenTarget == 0)
            continue;
        if (!drawFields.empty())
            drawFields += ",";
        drawFields += mFieldStack[i]->mName;
    }
    if (!drawFields.empty())
        root.SetStringAttribute("draw_fields", drawFields);

    // Carried entries go where the scene would have written them, by name.
    auto carriedField = mCarriedFields.begin();
    for (auto& [name, field] : mFields) {
        for (; carriedField != mCarriedFields.end() && carriedField->first < name; ++carriedField)
            AppendXmlText(rootElement.get(), carriedField->second);
        QstXmlElement element(&root, "Field");
        field->SaveState(&element);
        if (element.mElement)
            element.SetStringAttribute("name", name);
    }
    for (; carriedField != mCarriedFields.end(); ++carriedField)
        AppendXmlText(rootElement.get(), carriedField->second);
    auto carriedItem = mCarriedItems.begin();
    for (auto& [name, item] : mItems) {
        for (; carriedItem != mCarriedItems.end() && carriedItem->first < name; ++carriedItem)
            AppendXmlText(rootElement.get(), carriedItem->second);
        if (!item->mCurrentState || item->mCurrentState->mName == item->mStartStateName)
            continue; // a carried entry of its name, if any, goes out with the next flush
        // The player moved it on since: that stands over a saved state the scene did not have.
        while (carriedItem != mCarriedItems.end() && carriedItem->first == name)
            carriedItem = mCarriedItems.erase(carriedItem);
        QstXmlElement element(&root, "Item");
        element.SetStringAttribute("state", item->mCurrentState->mName);
        element.SetStringAttribute("name", name);
    }
    for (; carriedItem != mCarriedItems.end(); ++carriedItem)
        AppendXmlText(rootElement.get(), carriedItem->second);

    if (!rootElement->FirstAttribute() && rootElement->NoChildren())
        return std::string();
    TiXmlDocument doc;
    doc.LinkEndChild(rootElement.release());
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

void QstScene::SaveState()
{
    // What the player saved stays for the day the file, or the saved text, is good again.
    if (!mFileLoaded || mSavedStateKept)
        return;
    const std::string text = SaveStateXml();
    Profiles* profiles = Profiles::Instance();
    if (text.empty() && !profiles->HasValue(kScenesSection, mName))
        return;
    profiles->SetValue(kScenesSection, mName, text);
}

void QstScene::LoadState()
{
    Profiles* profiles = Profiles::Instance();
    if (!profiles->HasValue(kScenesSection, mName))
        return;
    const std::string text = profiles->GetString(kScenesSection, mName);
    if (!mFileLoaded) {
        if (!text.empty())
            PLOG_ERROR("Scene \"%s\" did not load: its saved state is kept as it is", mName.c_str());
        return;
    }
    LoadStateXml(text);
}

bool QstScene::LoadStateXml(const std::string& text)
{
    mCarriedFields.clear();
    mCarriedItems.clear();
    mSavedStateKept = false;
    if (text.empty())
        return true;
    const std::string source = SavedSceneStateSource(mName);
    // Cut off, flipped or oversized: nothing in it can be trusted, and the next save must not wipe
    // it either. The player is told once, here.
    // what: how it is damaged; detail: the parser's words, if any.
    auto keep = [&](const std::string& what, const std::string& detail) {
        mSavedStateKept = true;
        PLOG_ERROR("Scene \"%s\": saved state %s, kept as it is; the scene starts anew (\"%s\"%s%s)",
                   mName.c_str(), what.c_str(), source.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        OnXmlError(
            "The saved state of scene \"" + mName + "\" in \"" + source + "\" " + what +
                (detail.empty() ? std::string() : " (" + detail + ")") +
                ". The scene starts anew for this session; its saved state is kept as it is, and nothing "
                "done in the scene now is saved over it.",
            nullptr);
        return false;
    };
    TiXmlDocument doc;
    if (!ParseBoundedXml(doc, text.c_str()))
        return keep("is not XML", doc.ErrorDesc());
    doc.SetValue(source);
    TiXmlElement* rootElement = doc.RootElement();
    if (!rootElement || rootElement->ValueStr() != "Scene")
        return keep("has no root \"Scene\"", "");
    // The game never writes an entry without a name: the text is damaged, and what it holds beside
    // may rest on what that entry was. Nothing of it is applied.
    for (const auto& [kind, what] : {std::pair{"Field", "has a \"Field\" entry without a name"},
                                     std::pair{"Item", "has an \"Item\" entry without a name"}}) {
        for (TiXmlElement* e = rootElement->FirstChildElement(kind); e; e = e->NextSiblingElement(kind)) {
            if (!e->Attribute("name"))
                return keep(what, "");
        }
    }
    QstXmlElement root(rootElement, QstXmlErrorHandler(this, &QstScene::OnXmlError));

    // Every entry has its name (checked above). A field or item the scene does not have (a content
    // update removed it) is kept for the next save as it was; each entry stands on its own, so the
    // rest still loads.
    for (TiXmlElement* e = rootElement->FirstChildElement("Field"); e; e = e->NextSiblingElement("Field")) {
        QstXmlElement element(e, root);
        const std::string name = element.GetString("name", "");
        QstField* field = FindField(name);
        if (!field) {
            element.ReportError("Try to load from profile field that does not exists: \"" + name + "\"");
            mCarriedFields.emplace(name, PrintXmlElement(e));
            continue;
        }
        field->LoadState(&element);
    }
    for (TiXmlElement* e = rootElement->FirstChildElement("Item"); e; e = e->NextSiblingElement("Item")) {
        QstXmlElement element(e, root);
        const std::string name = element.GetString("name", "");
        QstItem* item = FindItem(name);
        if (!item) {
            element.ReportError("Try to load from profile item that does not exists: \"" + name + "\"");
            mCarriedItems.emplace(name, PrintXmlElement(e));
            continue;
        }
        const std::string state = element.GetString("state", item->mStartStateName);
        if (!item->mStates.count(state)) {
            // A content update renamed or removed the state: the item shows its start state, and the
            // entry waits for the scene file that has the state again.
            PLOG_ERROR(
                "Scene \"%s\": item \"%s\" has no state \"%s\" in \"%s\"; its saved entry is kept as it "
                "is (%s)",
                mName.c_str(), name.c_str(), state.c_str(), mFileName.c_str(), element.Source().c_str());
            item->SetState(item->mStartStateName, true);
            mCarriedItems.emplace(name, PrintXmlElement(e));
            continue;
        }
        item->LoadState(&element);
    }

    CloseFieldsAboveBase();
    const std::string drawFields = root.GetString("draw_fields", "");
    for (size_t start = 0; start <= drawFields.size();) {
        size_t comma = drawFields.find(',', start);
        if (comma == std::string::npos)
            comma = drawFields.size();
        const std::string name = drawFields.substr(start, comma - start);
        start = comma + 1;
        if (name.empty())
            continue;
        const bool onScreen = std::any_of(mFieldStack.begin(), mFieldStack.end(),
                                          [&](const QstField* field) { return field->mName == name; });
        if (name == kBaseFieldName || onScreen) {
            PLOG_ERROR("Scene \"%s\": saved field \"%s\" is already on screen, not opened again (%s)",
                       mName.c_str(), name.c_str(), root.Source().c_str());
            continue;
        }
        OpenField(name, true);
    }
    return mCarriedFields.empty() && mCarriedItems.empty();
}

} // namespace Pavo
