#pragma once

// Runs the calling thread's events until nothing is left to do: no posted
// event, no due timer, no deferred deletion (a view's delayed and batched
// layouts and its repaints included). False when `timeoutMs` passes first.
namespace EventLoopIdle {

bool run(int timeoutMs);

} // namespace EventLoopIdle
