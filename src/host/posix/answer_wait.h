// Waiting for the answers of a start-up that must not hang: each asynchronous GIO step is
// answered on a context of the wait's own, and waited for until one deadline for them all
// or a signal (signals.h), so that a peer that accepts a connection and never answers
// holds the launcher for kPeerDeadlineMs at most.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>

struct AnswerWait {
    GMainContext* context;  // the thread-default one from BeginAnswerWait to EndAnswerWait
    uint64_t deadlineNs;
    GAsyncResult* result;  // the step's answer, once come (AnswerCame)
    bool late;
    bool signalled;
};

// Makes the context, pushes it as the thread-default one and starts the deadline,
// kPeerDeadlineMs from now.
void BeginAnswerWait(AnswerWait* wait);
// The callback of each step: keeps the answer in the wait given as its data.
void AnswerCame(GObject* source, GAsyncResult* result, gpointer data);
// Runs the context until the step's answer, the deadline or a signal; whether the answer
// came. The caller finishes it from wait->result and clears that for the next step.
bool WaitForAnswer(AnswerWait* wait);
// What is left of the deadline, for a step's own timeout (1 once it has passed).
int32_t AnswerWaitRemainingMs(const AnswerWait* wait);
// Why a step gave no answer, or its error (taken and freed): "a signal came while WHAT",
// "no answer within 5 s while WHAT", else "WHAT: the error's message".
void DescribeUnanswered(const AnswerWait* wait, GError* error, const char* what, char* reason,
                        size_t reasonSize);
// Drops an answer not taken, pops the context and releases it; a step still running then
// answers on a context nobody serves (cancel it first).
void EndAnswerWait(AnswerWait* wait);
