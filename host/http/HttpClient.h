// The one HTTP client (over libcurl): synchronous requests that block their caller, asynchronous ones
// whose completion runs on the main thread, and resumable downloads to a file (HttpDownload).
// Redirects of GET and HEAD requests are followed by the client itself so that each hop is checked (http
// and https only, never from https on to http) and offered to the request's hook; once a hop leaves the
// request's origin, only headers that carry no credential go on (isHarmlessHeader). A request that carries
// a body (any other method) follows none: its 3xx reply is its reply. Logs give method, host, path and status, never bodies, form
// values or query strings.
#pragma once

#include "http/HttpRequest.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

// A request or download in flight.
class HttpTask
{
public:
    // Stops the transfer soon. No completion or callback starts after cancel() returns (one running
    // in another thread at that moment finishes first). Any thread, the task's own callbacks included.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    bool isFinished() const { return m_finished.load(); }

    // Runs `callback` unless cancelled, serialised with cancel(). Used by the client.
    bool deliver(const std::function<void()> &callback);
    const std::atomic<bool> &cancelFlag() const { return m_cancelled; }
    void markFinished() { m_finished.store(true); }

private:
    std::recursive_mutex m_deliver;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
};

// Receives the body of the final reply of a transfer (not of the redirects before it).
class HttpSink
{
public:
    virtual ~HttpSink() = default;
    // The final reply's status and headers; false stops the transfer (the sink keeps the reason).
    virtual bool begin(int status, const HttpHeaders &headers) = 0;
    virtual bool write(const char *data, size_t size) = 0;
    // The sink's reason for having stopped, when it did.
    virtual HttpError error() const = 0;
    virtual std::string errorMessage() const = 0;
};

class HttpClient
{
public:
    // In-memory replies beyond this fail as a transport error (TooLarge).
    static constexpr size_t kMaxReplyBytes = 16u * 1024u * 1024u;
    // Redirects followed before a request fails.
    static constexpr int kMaxRedirects = 20;

    static HttpClient &shared();
    ~HttpClient();

    // The application is ending: every request in flight anywhere in the process, whoever sent it and
    // with or without a cancel flag, ends at once as a Cancelled transport error, and every request
    // started afterwards ends so at once, until reopen(). No worker busy with a request then holds the
    // process's end. Any thread.
    static void closeForTermination();
    // Wakes every transfer waiting for its server, so that one whose cancel flag was set ends now rather
    // than at its next look at the flag, up to a second later. Any thread.
    static void wakeTransfers();
    // Lets requests through again (a new launch in the same process). Requests that were in flight at the
    // close still end.
    static void reopen();
    static bool isClosed();

    // Sends the request on the calling thread and waits for the reply. `cancel`, when given, stops the
    // transfer once set.
    HttpResponse send(const HttpRequest &request, const std::atomic<bool> *cancel = nullptr);
    // Sends the request on a transfer thread; the completion is posted to the main queue and runs when
    // the main thread drains it (unless the task was cancelled first).
    std::shared_ptr<HttpTask> sendAsync(HttpRequest request, std::function<void(const HttpResponse &)> completion);

    // Runs one transfer into a sink, following redirects; the response carries status, headers, the
    // final address and the error, not the body. Used by send() and the downloads.
    HttpResponse transfer(const HttpRequest &request, HttpSink &sink, const std::atomic<bool> *cancel);

    // Starts `job` on a transfer thread of its own, joined at the process's end (JoinedThreads). When the
    // client ends it cancels the task and waits for the thread.
    void startThread(const std::shared_ptr<HttpTask> &task, std::function<void()> job);
    // Transfers started with startThread still running.
    int runningThreads() const;

private:
    HttpClient();

    mutable std::mutex m_mutex;
    std::condition_variable m_threadEnded;
    int m_threads = 0;
    std::vector<std::weak_ptr<HttpTask>> m_tasks;
};

} // namespace host
