#include "JsonLine.h"

#include <cstdio>

std::string JsonQuote(const std::string& utf8)
{
    std::string out = "\"";
    for (unsigned char c : utf8)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            }
            else
                out += char(c);
        }
    }
    return out + "\"";
}

std::string JsonIntegers(const std::vector<int64_t>& values)
{
    std::vector<std::string> items;
    for (int64_t value : values)
        items.push_back(std::to_string(value));
    return JsonArray(items);
}

std::string JsonArray(const std::vector<std::string>& rawItems)
{
    std::string out = "[";
    for (size_t i = 0; i < rawItems.size(); ++i)
        out += (i == 0 ? "" : ",") + rawItems[i];
    return out + "]";
}

JsonObject& JsonObject::Raw(const char* key, const std::string& json)
{
    if (!Body_.empty())
        Body_ += ",";
    Body_ += JsonQuote(key) + ":" + json;
    return *this;
}

JsonObject& JsonObject::Text(const char* key, const std::string& utf8) { return Raw(key, JsonQuote(utf8)); }
JsonObject& JsonObject::Number(const char* key, int64_t value) { return Raw(key, std::to_string(value)); }
JsonObject& JsonObject::Flag(const char* key, bool value) { return Raw(key, value ? "true" : "false"); }
JsonObject& JsonObject::Null(const char* key) { return Raw(key, "null"); }
