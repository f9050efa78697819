/*
 * Runs a list of download requests through a transfer service, from fetching to unpacking, one
 * step per frame. Tick calls Poll, which counts running transfers, moves finished downloads on to
 * unpacking and updates the time left, and then Schedule, which starts the next request only when
 * that count is 0. The service reports progress through OnTransferStatus, which writes into the
 * transfer's record for the next Poll to read. A record points at its request, so the request has
 * to outlive it.
 */
#include "app/DownloadQueue.h"

#include <cmath>
#include <utility>

#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "platform/core/Clock.h"

namespace
{
constexpr int kStatusQueryCode = 3;
constexpr int kStartMode = 2;
constexpr int kStartFlags = 1;
} // namespace

DownloadQueue::DownloadQueue(TransferService& service, std::string programFolder, void* unpackDestination)
    : service(service), programFolder(std::move(programFolder)), unpackDestination(unpackDestination)
{
}

DownloadQueue::~DownloadQueue()
{
    // Records point at requests, so they go first.
    transfers.Clear();
    requests.Clear();
}

void DownloadQueue::AddRequest(Request* request)
{
    requests.AddToFront(request);
}

void DownloadQueue::Tick(float seconds)
{
    // Schedule relies on the runningCount that Poll has just set, so this order matters.
    Poll(seconds);
    Schedule(seconds);
}

// Smaller numbers win and -1 loses to all numbers from 0 up: 0 precedes 5, 5 precedes -1, and -1
// precedes nothing. Equal priorities give false, so the one found first is kept.
bool DownloadQueue::Precedes(int priority, int candidatePriority)
{
    return (priority < candidatePriority && priority != -1) || (priority >= 0 && candidatePriority == -1);
}

void DownloadQueue::Schedule(float seconds)
{
    Request* candidate = nullptr;
    for (auto* node = requests.Head(); node;)
    {
        auto* next = node->next;
        Request* request = node->element;
        // Poll sets done only together with the record's finished flag and removes that record in
        // the same pass, so no record points at a request removed here.
        if (request->started && request->done)
        {
            requests.Remove(node);
        }
        else if (!request->started && (!candidate || Precedes(request->priority, candidate->priority)))
        {
            candidate = request;
        }
        node = next;
    }
    // A request is not marked started until its download ends, so one being fetched can still be
    // the candidate. Only runningCount keeps it from being started twice.
    if (runningCount == 0 && candidate)
    {
        StartTransfer(candidate);
        // Polls again so that the count, name and progress already include the new transfer in
        // this frame.
        Poll(seconds);
    }
}

void DownloadQueue::StartTransfer(Request* request)
{
    auto* record = new TransferRecord;
    record->request = request;
    record->service = &service;
    transfers.AddToFront(record);
    const std::string destination = ResolveDataPath(programFolder, request->destinationFolder);
    // Tests the requested folder, not the resolved one: an empty request is allowed, while an
    // empty result for a non-empty request is a refusal. The refused record is marked failed and
    // never reaches the service.
    if (!request->destinationFolder.empty())
    {
        // A folder that would land outside the program folder is never handed on.
        if (destination.empty())
        {
            record->failed = true;
            record->downloaded = true;
            return;
        }
        CreateDirectoryChain(GetPathDirectory(destination));
    }
    record->transferHandle = service.Start(request->sourceName, destination, kStartMode, kStartFlags, 0,
                                           &DownloadQueue::OnTransferStatus, record);
}

void DownloadQueue::OnTransferStatus(int handle, int status, void* context, int /*ignored*/, uint32_t bytes)
{
    auto* record = static_cast<TransferRecord*>(context);
    if (!record)
        return;
    // Byte counts are kept in kilobytes: 1048576 bytes become 1024. This status also goes on to
    // the last branch below and refreshes the received count.
    if (status == kStatusTotalKnown)
        record->kilobytesTotal = static_cast<int>(bytes >> 10);
    if (status == kStatusComplete || status == kStatusCompleteOther)
    {
        record->downloaded = true;
    }
    else if (status == kStatusFailed)
    {
        record->failed = true;
        record->downloaded = true;
    }
    else if (record->service)
    {
        record->kilobytesReceived = static_cast<int>(record->service->ReceivedBytes(handle) >> 10);
    }
    record->lastStatus = status;
}

void DownloadQueue::Poll(float seconds)
{
    runningCount = 0;
    kilobytesTotal = 0;
    kilobytesReceived = 0;
    currentName.clear();
    for (auto* node = transfers.Head(); node;)
    {
        auto* next = node->next;
        TransferRecord* record = node->element;
        Request* request = record->request;
        // Returning here skips the estimate and the time text. The request stays not done, so it
        // remains in the list for as long as this record points at it.
        if (record->failed)
        {
            // The record stays, so every later poll reports the failure again.
            // Marked started so the schedule does not fetch it again every frame.
            errorFlag = true;
            errorText = request->sourceName;
            request->started = true;
            return;
        }
        if (record->downloaded)
        {
            // Runs once per request, since started is set inside. The estimate is reset so the
            // finished download's figures do not carry over.
            if (!request->started)
            {
                kilobytesReceived = 0;
                lastReceived = 0;
                sinceEstimate = 0.0f;
                estimate = 0.0f;
                previousEstimate = 0.0f;
                request->started = true;
                service.Begin(record->transferHandle);
            }
            // Repeated on each poll until the service has the file name. A file that FileCheck
            // turns down needs no unpacking and is finished at once.
            if (!record->unpacking)
            {
                std::string fileName;
                if (service.FileName(request->sourceName, fileName))
                {
                    if (service.FileCheck(fileName))
                    {
                        record->unpackHandle = service.Open(fileName, unpackDestination);
                        record->unpacking = true;
                    }
                    else
                    {
                        request->started = true;
                        request->done = true;
                        record->finished = true;
                    }
                }
            }
            if (record->unpacking)
            {
                SleepMs(20);
                currentName = request->displayName;
                kilobytesTotal = -1;
                // One unpack step per poll, beginning in the same poll that opened the file.
                if (service.Step(record->unpackHandle))
                {
                    service.Close(record->unpackHandle);
                    record->finished = true;
                    record->unpacking = false;
                    request->done = true;
                }
            }
            if (record->finished)
                transfers.Remove(node);
        }
        else if (!record->paused)
        {
            currentName = request->displayName;
            kilobytesTotal = record->kilobytesTotal;
            kilobytesReceived = record->kilobytesReceived;
            ++runningCount;
        }
        node = next;
    }

    sinceEstimate += seconds;
    if (sinceEstimate > 1.0f)
    {
        const auto delta = static_cast<unsigned>(kilobytesReceived - lastReceived);
        if (delta != 0)
        {
            // Time left is the remaining amount over the amount of the last interval, times its
            // length, averaged with the previous estimate. With 800 KB left, 100 KB received in
            // 1.25 seconds and a previous 14, it is (8 * 1.25 + 14) / 2 = 12 seconds.
            const float perDelta =
                static_cast<float>(kilobytesTotal - kilobytesReceived) / static_cast<float>(delta);
            estimate = (perDelta * sinceEstimate + previousEstimate) * 0.5f;
        }
        lastReceived = kilobytesReceived;
        sinceEstimate = 0.0f;
        previousEstimate = estimate;
    }

    if (runningCount > 0)
    {
        service.Status(kStatusQueryCode);
        FormatTimeLeft();
        return;
    }

    TransferRecord* best = nullptr;
    for (auto* node = transfers.Head(); node; node = node->next)
    {
        TransferRecord* record = node->element;
        if (!best || Precedes(record->request->priority, best->request->priority))
            best = record;
    }
    // Any record still in the list, such as one being unpacked, sets the count to 1 and so holds
    // back the next download. A paused one is resumed here.
    if (best)
    {
        if (best->paused)
        {
            best->paused = false;
            if (!best->finished && !best->unpacking)
                service.Resume(best->transferHandle);
        }
        runningCount = 1;
    }
    FormatTimeLeft();
}

void DownloadQueue::FormatTimeLeft()
{
    float rounded = std::floor(estimate + 0.5f);
    // A NaN or absurd estimate must not reach the integer conversion.
    if (!(rounded >= 0.0f))
        rounded = 0.0f;
    if (rounded > 2.0e9f)
        rounded = 2.0e9f;
    const int s = static_cast<int>(rounded);
    // 60 gives "60 Seconds", 125 gives "2:05", 3600 gives "60:00", and 7384 gives "2Hours
    // 3Minutes" with the seconds dropped.
    if (s <= 60)
    {
        timeLeftText = IntToString(s) + " Seconds";
        return;
    }
    int m = s / 60;
    const int r = s % 60;
    if (m > 60)
    {
        const int h = m / 60;
        m %= 60;
        timeLeftText = IntToString(h) + "Hours " + IntToString(m) + "Minutes";
        return;
    }
    timeLeftText = IntToString(m) + (r < 10 ? ":0" : ":") + IntToString(r);
}
