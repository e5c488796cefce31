// Test boards for the board switch: each logs its hooks (and its deletion) into a shared log as
// "<name> <hook>", and can run a piece of code in Init, OnActivate or OnTransitionDone. The loading
// board loads real image files on the loading thread, counting each.
#pragma once

#include "src/GameApp.h"
#include "src/game/ground/BaseBoard.h"

#include "framework/images/Image.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BoardTest {

class HookLog
{
public:
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> lines;
        lines.swap(mLines);
        return lines;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

class LogBoard : public Pavo::BaseBoard
{
public:
    LogBoard(std::string name, HookLog* log, bool needsLoading = false)
        : BaseBoard(needsLoading), mName(std::move(name)), mLog(log)
    {
    }
    ~LogBoard() override { mLog->Add(mName + " deleted"); }

    std::string mName;
    HookLog* mLog;
    std::function<void()> mOnInit;
    std::function<void()> mOnActivate;
    std::function<void()> mOnTransitionDone;
    // Image files loaded on the loading thread (paths without extension), each counted.
    std::vector<std::string> mImagePaths;
    std::vector<std::unique_ptr<Pavo::Image>> mImages;

    std::string GetBoardId() override { return mName; }
    void Init() override
    {
        mLog->Add(mName + " Init");
        if (mOnInit)
            mOnInit();
    }
    void OnActivate() override
    {
        mLog->Add(mName + " OnActivate");
        if (mOnActivate)
            mOnActivate();
    }
    void OnTransitionDone() override
    {
        mLog->Add(mName + " OnTransitionDone");
        if (mOnTransitionDone)
            mOnTransitionDone();
    }
    int32_t GetImagesToLoad() override { return static_cast<int32_t>(mImagePaths.size()); }
    void LoadImages() override
    {
        mLog->Add(mName + " LoadImages");
        for (const std::string& path : mImagePaths) {
            mImages.emplace_back(Pavo::gAppBase->GetImage(path, true));
            Pavo::gGameApp->StepLoadingProgress();
        }
    }
    void OnLeave() override { mLog->Add(mName + " OnLeave"); }
    void OnAppActivated() override { mLog->Add(mName + " OnAppActivated"); }
    void OnAppDeactivated() override { mLog->Add(mName + " OnAppDeactivated"); }
    void OnScreenModeChanged(bool windowed) override
    {
        mLog->Add(mName + " OnScreenModeChanged " + (windowed ? "windowed" : "full screen"));
    }
};

} // namespace BoardTest
