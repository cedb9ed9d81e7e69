#pragma once
// One JSON object per output line: the window probe's machine-readable answers. Text is UTF-8
// and passes through unchanged except for the characters JSON requires escaped.
#include <cstdint>
#include <string>
#include <vector>

std::string JsonQuote(const std::string& utf8);
std::string JsonIntegers(const std::vector<int64_t>& values);   // [1,2,3]
std::string JsonArray(const std::vector<std::string>& rawItems); // items already JSON

class JsonObject
{
public:
    JsonObject& Text(const char* key, const std::string& utf8);
    JsonObject& Number(const char* key, int64_t value);
    JsonObject& Flag(const char* key, bool value);
    JsonObject& Null(const char* key);
    JsonObject& Raw(const char* key, const std::string& json);
    std::string Line() const { return "{" + Body_ + "}"; }

private:
    std::string Body_;
};
