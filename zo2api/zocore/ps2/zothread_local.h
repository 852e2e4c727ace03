#pragma once
// Inside the lock hooks and the background-request module.

// Back to the start state: the vertical-blank lock pair, no background
// thread or queue, the thread switched on.
void ZoThreadStateReset();
