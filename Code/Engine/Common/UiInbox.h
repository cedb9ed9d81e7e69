#pragma once
// A window's inbox for its workers' results. The window keeps the inbox as a member; a worker is
// given the inbox's address and posts a typed result to it through the UiQueue. On the
// user-interface thread the result reaches the window's handler when the window still exists,
// and is dropped when it went (the inbox, and with it the address, goes with the window). Windows
// are made and destroyed on the user-interface thread only, where the queue's tasks also run, so
// a window cannot go between the check and the call.
#include "Engine/Common/UiQueue.h"

#include <memory>
#include <utility>

template <typename Target>
class UiInbox
{
public:
    // What a worker holds: where its result goes, and the queue that carries it.
    class Address
    {
    public:
        Address() = default;

        // Any thread: false when the queue is closed or the address is empty. Delivered in posting
        // order with everything else on the queue.
        template <typename Result>
        bool Post(void (Target::*handler)(const Result&), Result result) const
        {
            if (Queue == nullptr)
                return false;
            std::weak_ptr<Target*> to = Owner;
            return Queue->Post([to, handler, result = std::move(result)] {
                if (const std::shared_ptr<Target*> target = to.lock())
                    ((*target)->*handler)(result);
            });
        }

    private:
        friend class UiInbox;
        Address(UiQueue& queue, std::weak_ptr<Target*> owner) : Queue(&queue), Owner(std::move(owner)) {}

        UiQueue* Queue = nullptr;  // outlives every window and every worker (the application owns it)
        std::weak_ptr<Target*> Owner;
    };

    explicit UiInbox(Target& target) : Self(std::make_shared<Target*>(&target)) {}
    UiInbox(const UiInbox&) = delete;
    UiInbox& operator=(const UiInbox&) = delete;

    Address AddressOn(UiQueue& queue) const { return Address(queue, Self); }

private:
    std::shared_ptr<Target*> Self;
};
