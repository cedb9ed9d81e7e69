#pragma once
// The activation record posted to the statistics endpoint when login arguments are applied.

// Queues one activation-record job on the background pool.
void QueueActivationRecord();
