/*
 * Drives the download queue by hand with a fake transfer service. AddRequest queues a download, a
 * Tick starts it through the service, Report plays back progress through the saved callback, and a
 * later Tick unpacks or removes the finished transfer. The callback only notes a change of status,
 * so a test must tick again before it can see the queue act on it. Time passes only through the
 * numbers given to Tick.
 */
#include "app/DownloadQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/AppStateQueue.h"
#include "tests/support/TempFolder.h"

namespace
{

// Records what the queue asks and lets the test report progress through the callback.
class FakeTransferService : public TransferService
{
  public:
    struct Started
    {
        std::string source;
        std::string destination;
        StatusCallback callback;
        void* context;
    };

    int Start(const std::string& sourceName, const std::string& destinationPath, int, int, int,
              StatusCallback callback, void* context) override
    {
        started.push_back({sourceName, destinationPath, callback, context});
        // Handles are the count after adding, so they start at 1 while the index in started starts
        // at 0.
        return static_cast<int>(started.size());
    }
    // A handle without an entry reads as 0 bytes, because looking it up in the map creates it.
    uint32_t ReceivedBytes(int handle) override { return received[handle]; }
    void Begin(int handle) override { begun.push_back(handle); }
    bool FileName(const std::string& sourceName, std::string& fileName) override
    {
        fileName = sourceName;
        return true;
    }
    bool FileCheck(const std::string&) override { return unpack; }
    // A fixed number far from the transfer handles, so a test can tell which of the two was
    // closed.
    int Open(const std::string&, void*) override { return 77; }
    // Counts down before comparing: with stepsLeft at 1 the first call finishes, with 2 the second
    // does.
    bool Step(int) override { return --stepsLeft <= 0; }
    void Close(int handle) override { closed.push_back(handle); }
    void Status(int) override {}
    void Resume(int) override {}

    // Takes the zero-based index of a start and passes on the matching handle, index plus one. An
    // index that was never started throws.
    void Report(int index, int status, uint32_t bytes)
    {
        const Started& s = started.at(static_cast<size_t>(index));
        s.callback(index + 1, status, s.context, 0, bytes);
    }

    std::vector<Started> started;
    std::map<int, uint32_t> received;
    std::vector<int> begun;
    std::vector<int> closed;
    bool unpack = false;
    int stepsLeft = 1;
};

// Display name and source name differ so that tests can tell them apart: the current name shows
// the first, an error the second. The new request is handed to the queue and the tests do not free
// it.
DownloadQueue::Request* MakeRequest(const std::string& name, int priority, const std::string& folder = "")
{
    auto* request = new DownloadQueue::Request;
    request->displayName = name + " display";
    request->sourceName = name;
    request->destinationFolder = folder;
    request->priority = priority;
    return request;
}

TEST(DownloadQueueTest, TimeLeftTextFollowsTheEstimate)
{
    const struct
    {
        // 59.6 is below a minute, so it stays in seconds and then rounds to 60. From an hour on
        // the seconds are dropped, and a negative estimate shows as 0.
        float seconds;
        const char* text;
    } cases[] = {{59.6f, "60 Seconds"},        {61.0f, "1:01"},      {120.0f, "2:00"},
                 {3661.0f, "1Hours 1Minutes"}, {-5.0f, "0 Seconds"}, {75.0f, "1:15"}};
    FakeTransferService service;
    DownloadQueue queue(service, "");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        queue.SetEstimate(c.seconds);
        // The text is built here, not by SetEstimate or the getter, so this call has to stand
        // between them.
        queue.FormatTimeLeft();
        EXPECT_EQ(queue.GetTimeLeftText(), c.text);
    }
}

TEST(DownloadQueueTest, RequestsStartOneAtATimeInPriorityOrder)
{
    FakeTransferService service;
    DownloadQueue queue(service, "");
    queue.AddRequest(MakeRequest("last", -1));
    queue.AddRequest(MakeRequest("second", 3));
    queue.AddRequest(MakeRequest("first", 1));
    queue.AddRequest(MakeRequest("also first", 1)); // added later, so met first in the list

    // Low numbers go first and a negative priority goes last, so the order is 1, 1, 3, -1. Of two
    // equal ones, the later addition runs first.
    const std::vector<std::string> expected = {"also first", "first", "second", "last"};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        queue.Tick(0.1f);
        queue.Tick(0.1f); // a running transfer blocks the next
        ASSERT_EQ(service.started.size(), i + 1);
        EXPECT_EQ(service.started[i].source, expected[i]);
        // No unpacking is asked for here, so completion alone finishes the transfer.
        service.Report(static_cast<int>(i), DownloadQueue::kStatusComplete, 0);
        queue.Tick(0.1f); // takes the finished one out; the next one starts on the following tick
    }
    queue.Tick(0.1f);
    EXPECT_TRUE(queue.Requests().IsEmpty());
    EXPECT_TRUE(queue.Transfers().IsEmpty());
    // The extra tick started nothing a second time: four requests, four starts.
    EXPECT_EQ(service.started.size(), expected.size());
}

TEST(DownloadQueueTest, ProgressAndUnpackAreFollowed)
{
    FakeTransferService service;
    service.unpack = true;
    // Two steps keep the unpack open across a tick, so its halfway state can be checked.
    service.stepsLeft = 2;
    DownloadQueue queue(service, "");
    queue.AddRequest(MakeRequest("pack", 0));
    queue.Tick(0.0f);
    ASSERT_EQ(service.started.size(), 1u);
    // Must be set before Report, because the received count is read inside the callback: the 300
    // below is checked without a tick in between.
    service.received[1] = 300 * 1024;
    service.Report(0, DownloadQueue::kStatusTotalKnown, 1000 * 1024);
    // Good only until the tick that takes the transfer out of the list.
    const DownloadQueue::TransferRecord* record = queue.Transfers().Head()->element;
    EXPECT_EQ(record->kilobytesTotal, 1000);
    EXPECT_EQ(record->kilobytesReceived, 300);
    queue.Tick(0.1f);
    EXPECT_EQ(queue.GetCurrentName(), "pack display");
    EXPECT_EQ(queue.GetRunningCount(), 1);

    service.Report(0, DownloadQueue::kStatusComplete, 0);
    queue.Tick(0.1f); // begins, opens the unpack, first step
    EXPECT_EQ(service.begun, std::vector<int>{1});
    EXPECT_TRUE(queue.Transfers().Head()->element->unpacking);
    queue.Tick(0.1f); // second step ends it
    // The handle closed is the one from Open, not transfer handle 1.
    EXPECT_EQ(service.closed, std::vector<int>{77});
    EXPECT_TRUE(queue.Transfers().IsEmpty());
    queue.Tick(0.1f);
    EXPECT_TRUE(queue.Requests().IsEmpty());
}

TEST(DownloadQueueTest, FailedTransferStopsEveryLaterPollAndIsNotFetchedAgain)
{
    FakeTransferService service;
    DownloadQueue queue(service, "");
    queue.AddRequest(MakeRequest("broken", 0));
    queue.Tick(0.1f);
    service.Report(0, DownloadQueue::kStatusFailed, 0);
    // Repeated ticks show that the error is lasting: the record stays, the source name is reported
    // and no second start follows.
    for (int i = 0; i < 5; ++i)
    {
        queue.Tick(0.1f);
        EXPECT_TRUE(queue.HasError());
        EXPECT_EQ(queue.GetErrorText(), "broken");
        EXPECT_FALSE(queue.Transfers().IsEmpty());
    }
    EXPECT_EQ(service.started.size(), 1u);

    // A later request still runs, but the failed record still ends each poll behind it.
    queue.AddRequest(MakeRequest("fine", 0));
    queue.Tick(0.1f);
    // An error does not block new work; the second start happens on the first tick after adding.
    EXPECT_EQ(service.started.size(), 2u);
    EXPECT_TRUE(queue.HasError());
}

TEST(DownloadQueueTest, DestinationOutsideTheProgramFolderIsRefused)
{
    const TempFolder folder;
    FakeTransferService service;
    DownloadQueue queue(service, folder.Path());
    // Has the lower number, so it is met before the good request and would hold it up if a refusal
    // blocked the queue.
    queue.AddRequest(MakeRequest("escape", 0, "../elsewhere/"));
    queue.AddRequest(MakeRequest("inside", 1, "maps/new/"));
    queue.Tick(0.1f);
    queue.Tick(0.1f);
    // Only one start over two ticks: the refused request never reached the service.
    ASSERT_EQ(service.started.size(), 1u);
    EXPECT_EQ(service.started[0].source, "inside");
    // The request's folder is relative and is joined to the program folder before the service sees
    // it.
    EXPECT_EQ(service.started[0].destination, folder.Path() + "maps/new/");
    EXPECT_TRUE(queue.HasError());
    EXPECT_EQ(queue.GetErrorText(), "escape");
}

TEST(DownloadQueueTest, AttachedQueueIsTickedByTheStateQueue)
{
    FakeTransferService service;
    DownloadQueue queue(service, "");
    queue.AddRequest(MakeRequest("one", 0));
    AppStateQueue states;
    // A plain pointer to the local queue, which is declared first and therefore outlives states.
    states.downloads = &queue;
    states.Update(0.1f);
    EXPECT_EQ(service.started.size(), 1u);
}

} // namespace
