// The hidden-object level's message bus. Board, level, statistics, picture, elements and find list
// do not call each other for the events of play: they announce them by id and react to the ids
// they subscribed to. Delivery is synchronous and depth first; main thread only.
#pragma once

#include <string>
#include <vector>

namespace Pavo {

class TLevel;
class TPaintElement;
class TPicture;

// Message ids. Each holds the character value the messages were always written with; the frame
// tick is the integer zero.
constexpr int kMsgTick = 0;
constexpr int kMsgRowFaded = '#';
constexpr int kMsgHintRequested = '%';
constexpr int kMsgHintComing = '&';
constexpr int kMsgShowHint = '\'';
constexpr int kMsgPictureStarted = ')';
constexpr int kMsgScoreChanged = '*';
constexpr int kMsgObjectFound = '+';
constexpr int kMsgLevelComplete = '/';
constexpr int kMsgPictureComplete = '0';
constexpr int kMsgStartPicture = '1';
constexpr int kMsgMiss = '4';
constexpr int kMsgPenalty = '5';
constexpr int kMsgLevelRestarted = '9';
constexpr int kMsgFirstPenalty = '@';
constexpr int kMsgHintUsed = 'L';
// Subscribed to by some participants but sent by nobody.
constexpr int kMsgUnsentComma = ',';
constexpr int kMsgUnsentDash = '-';
constexpr int kMsgUnsentDot = '.';
constexpr int kMsgUnsentTwo = '2';
constexpr int kMsgUnsentH = 'H';

// The data of one message. Senders build it on their stack for the duration of the send;
// receivers must not keep the pointer.
struct TMessageData
{
    // Nobody sets these.
    int mReserved[6] = {};
    // Frame time in seconds (frame tick only).
    float mDt = 0.0f;
    int mValue = 0;
    TPicture* mPicture = nullptr;
    TPaintElement* mElement = nullptr;
    TLevel* mLevel = nullptr;
    bool mFlag = false;
    std::string mText;

    TMessageData() = default;
    explicit TMessageData(int value);
    explicit TMessageData(TPicture* picture);
    explicit TMessageData(TPaintElement* element);
    explicit TMessageData(TLevel* level);
};

// Base of every participant of the bus.
class TMessenger
{
public:
    // Ids this messenger subscribed to, each once, in order of subscription.
    std::vector<int> mIds;

    TMessenger() = default;
    // The copy keeps the id list but is entered in no subscriber list: it receives nothing.
    TMessenger(const TMessenger& other);
    TMessenger& operator=(const TMessenger& other);
    // Leaves every subscriber list it joined.
    virtual ~TMessenger();

    virtual void OnMessage(int id, TMessenger* sender, TMessageData* data);

    // A second subscription to one id changes nothing.
    void Subscribe(int id);
    // Every subscriber of the id, in subscription order, before returning; the sender too when it
    // subscribed.
    void Send(int id, TMessageData* data);
    // Send with the one all-zero record.
    void Post(int id);

    // The process-wide table: id to subscribers in order of subscription. Made on first use; an
    // id's entry, once made, stays.
    static std::vector<TMessenger*>& Subscribers(int id);
    // Null when the id never had an entry.
    static const std::vector<TMessenger*>* FindSubscribers(int id);
    // The record every Post passes; all zero.
    static TMessageData& EmptyMessageData();
};

} // namespace Pavo
