#pragma once
// The token-login service's answer turned into client arguments ("sid:3,uid:77,pid:188,..."):
// the query after the first "?" with the fixed pairs appended and every brace, backslash and
// double quote dropped, "=" written ":" and "&" written ",". Pure, for the tests and the fuzzer.
#include "Engine/Common/xString.h"

enum class TokenAnswerFault
{
    None,
    Empty,         // nothing came
    Error,         // the text contains "error"
    NoQuery,       // no "?"
    ControlText,   // control characters inside (a line end at the very end is allowed)
    NoLogin,       // no "sid" and "uid" pair with a value
};

struct TokenAnswer
{
    TokenAnswerFault Fault = TokenAnswerFault::Empty;
    xNarrowString Arguments;  // the client arguments when Fault is None
};

// `adminHost` is the admin server's host name alone (the value of "admin_url").
TokenAnswer NormaliseTokenAnswer(const xNarrowString& answer, const xNarrowString& adminHost);
// A short English text for the log line of a refusal.
const char* DescribeTokenAnswerFault(TokenAnswerFault fault);
// The value of the last `key` pair of a client argument text ("k:v,k:v"; "k=v&k=v" too), matched
// ignoring ASCII case; empty when absent. Each found value is handed to `seen` when given.
xNarrowString ClientArgumentValue(const xNarrowString& arguments, const char* key,
                                  void (*seen)(const xNarrowString& value) = nullptr);
