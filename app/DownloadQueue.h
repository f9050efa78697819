#pragma once

#include <cstdint>
#include <string>

#include "app/PointerList.h"

// Files fetched from outside while the game runs, one at a time in priority order. The
// queue only keeps the list, polls the transfer service on the frame's thread and keeps a
// short time-left text; fetching and unpacking are the service's. The program attaches no
// service of its own, so nothing here touches the network.
//
// Whoever attaches a real service owns what it writes: every entry name it unpacks must be
// checked before anything is created (no "..", no absolute or drive-qualified name, no
// link), and the unpack destination must be a data folder below the program folder.

class TransferService
{
  public:
    // (transfer handle, status, context, a value the queue ignores, byte count)
    using StatusCallback = void (*)(int handle, int status, void* context, int ignored, uint32_t bytes);

    virtual ~TransferService() = default;
    virtual int Start(const std::string& sourceName, const std::string& destinationPath, int mode, int flags,
                      int reserved, StatusCallback callback, void* context) = 0;
    virtual uint32_t ReceivedBytes(int handle) = 0;
    virtual void Begin(int handle) = 0;
    // True when a fetched file is ready; its name goes to fileName.
    virtual bool FileName(const std::string& sourceName, std::string& fileName) = 0;
    // True when the file is to be unpacked.
    virtual bool FileCheck(const std::string& fileName) = 0;
    virtual int Open(const std::string& fileName, void* unpackDestination) = 0;
    // True when the unpack has ended.
    virtual bool Step(int unpackHandle) = 0;
    virtual void Close(int unpackHandle) = 0;
    virtual void Status(int code) = 0;
    virtual void Resume(int handle) = 0;
};

class DownloadQueue
{
  public:
    struct Request
    {
        std::string displayName;
        std::string sourceName;
        std::string destinationFolder; // relative to the program folder; may be empty
        int priority = 0;              // smaller is earlier; -1 means after all others
        bool started = false;
        bool done = false;
    };

    struct TransferRecord
    {
        Request* request = nullptr;
        TransferService* service = nullptr; // asked for the bytes received from the callback
        int lastStatus = 0;
        int transferHandle = 0;
        int unpackHandle = 0;
        bool failed = false;
        bool downloaded = false;
        bool finished = false;
        bool unpacking = false;
        bool paused = false;
        int kilobytesReceived = 0;
        int kilobytesTotal = 0;
    };

    // Status codes the queue acts on; the service may report others.
    static constexpr int kStatusTotalKnown = 1;
    static constexpr int kStatusComplete = 4;
    static constexpr int kStatusCompleteOther = 5;
    static constexpr int kStatusFailed = 6;

    DownloadQueue(TransferService& service, std::string programFolder, void* unpackDestination = nullptr);
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    // Takes ownership of the request.
    void AddRequest(Request* request);

    void Tick(float seconds);
    void Schedule(float seconds);
    void StartTransfer(Request* request);
    void Poll(float seconds);
    void FormatTimeLeft();

    static void OnTransferStatus(int handle, int status, void* record, int ignored, uint32_t bytes);

    const PointerList<TransferRecord>& Transfers() const { return transfers; }
    const PointerList<Request>& Requests() const { return requests; }
    const std::string& GetTimeLeftText() const { return timeLeftText; }
    const std::string& GetCurrentName() const { return currentName; }
    bool HasError() const { return errorFlag; }
    const std::string& GetErrorText() const { return errorText; }
    int GetRunningCount() const { return runningCount; }

    // For tests and the estimate's own callers.
    void SetEstimate(float seconds) { estimate = seconds; }
    float GetEstimate() const { return estimate; }

  private:
    // The Schedule rule: true when a priority should replace the current candidate's.
    static bool Precedes(int priority, int candidatePriority);

    TransferService& service;
    std::string programFolder;
    void* unpackDestination = nullptr;
    PointerList<TransferRecord> transfers;
    PointerList<Request> requests;
    float sinceEstimate = 0.0f;
    float estimate = 0.0f;
    float previousEstimate = 0.0f;
    int runningCount = 0;
    int kilobytesTotal = 0;
    int kilobytesReceived = 0;
    int lastReceived = 0;
    std::string currentName;
    bool errorFlag = false;
    std::string errorText;
    std::string timeLeftText;
};
