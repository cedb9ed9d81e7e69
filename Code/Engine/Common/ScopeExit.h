#pragma once
// Runs a function when the scope ends, on every path, unless dismissed first.
#include <utility>

template <typename Function>
class ScopeExit
{
public:
    explicit ScopeExit(Function function) : Function_(std::move(function)) {}
    ~ScopeExit()
    {
        if (Armed)
            Function_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    void Dismiss() { Armed = false; }

private:
    Function Function_;
    bool Armed = true;
};
