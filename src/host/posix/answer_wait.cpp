// The bounded wait of answer_wait.h: the step's context is iterated with a timer for the
// deadline and a source on the signal pipe beside the step's own.
#include "host/posix/answer_wait.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>

#include "host/posix/monotonic_clock.h"
#include "host/posix/signals.h"

namespace {

gboolean Late(gpointer data)
{
    static_cast<AnswerWait*>(data)->late = true;
    return G_SOURCE_REMOVE;
}

// The byte is left unread in the pipe, so the source a later wait adds wakes for the same signal.
gboolean Signalled(gint, GIOCondition, gpointer data)
{
    static_cast<AnswerWait*>(data)->signalled = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

// GIO answers an asynchronous call on the context that was thread-default when it started, so
// steps start after this, on the same thread.
void BeginAnswerWait(AnswerWait* wait)
{
    *wait = AnswerWait{g_main_context_new(), MonotonicNs() + uint64_t{kPeerDeadlineMs} * 1000000u,
                       nullptr, false, false};
    g_main_context_push_thread_default(wait->context);
}

void AnswerCame(GObject*, GAsyncResult* result, gpointer data)
{
    // The reference keeps the answer alive after the callback returns.
    static_cast<AnswerWait*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
}

bool WaitForAnswer(AnswerWait* wait)
{
    const uint64_t now = MonotonicNs();
    // Also keeps the unsigned subtraction below from wrapping.
    if (now >= wait->deadlineNs) {
        wait->late = true;
        return false;
    }
    // Rounds down: 2,999,999 ns left gives a 2 ms timer, and less than 1 ms gives 0, which fires
    // at once.
    GSource* timer = g_timeout_source_new(static_cast<guint>((wait->deadlineNs - now) / 1000000u));
    g_source_set_callback(timer, Late, wait, nullptr);
    g_source_attach(timer, wait->context);
    GSource* wake = nullptr;
    if (SignalWakeFd() >= 0) {
        wake = g_unix_fd_source_new(SignalWakeFd(), G_IO_IN);
        g_source_set_callback(wake, G_SOURCE_FUNC(Signalled), wait, nullptr);
        g_source_attach(wake, wait->context);
    }
    // One iteration may serve only a source internal to the step, hence the loop; the timer bounds
    // each blocking call.
    while (wait->result == nullptr && !wait->late && !wait->signalled && !SignalArrived()) {
        g_main_context_iteration(wait->context, TRUE);
    }
    // Unreferencing alone would leave the timer attached, to mark a later step late.
    g_source_destroy(timer);
    g_source_unref(timer);
    if (wake != nullptr) {
        g_source_destroy(wake);
        g_source_unref(wake);
    }
    // SignalArrived can end the loop before Signalled has run; DescribeUnanswered reads only the
    // flag.
    wait->signalled = wait->signalled || SignalArrived();
    return wait->result != nullptr;
}

int32_t AnswerWaitRemainingMs(const AnswerWait* wait)
{
    const uint64_t now = MonotonicNs();
    // Rounds up so that the timeout is never 0: 1,500,000 ns left gives 2.
    return now >= wait->deadlineNs ? 1
                                   : static_cast<int32_t>((wait->deadlineNs - now) / 1000000u + 1);
}

void DescribeUnanswered(const AnswerWait* wait, GError* error, const char* what, char* reason,
                        size_t reasonSize)
{
    // A signal outranks the deadline when both are set.
    if (wait->signalled) {
        std::snprintf(reason, reasonSize, "a signal came while %s", what);
    } else if (wait->late) {
        std::snprintf(reason, reasonSize, "no answer within %u s while %s", kPeerDeadlineMs / 1000,
                      what);
    } else {
        std::snprintf(reason, reasonSize, "%s: %s", what, error != nullptr ? error->message : "");
    }
    if (error != nullptr) g_error_free(error);
}

void EndAnswerWait(AnswerWait* wait)
{
    if (wait->result != nullptr) g_object_unref(wait->result);
    wait->result = nullptr;
    g_main_context_pop_thread_default(wait->context);
    g_main_context_unref(wait->context);
    wait->context = nullptr;
}
