#pragma once

#include <QJsonValue>

#include <cstdio>
#include <string>
#include <vector>

// Writes one JSON text piece by piece to a stream, byte for byte as QJsonDocument's compact form
// would write the whole, so that a long list is never held as one document. Members must be
// given in the order QJsonObject keeps them (sorted by name); whole values (an item's object) go
// through Qt's own writer.
class CJsonStream {
public:
    explicit CJsonStream(std::FILE* out) : m_out(out) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of the open object (plain ASCII, written unescaped).
    void Key(const char* name);
    // One whole value: an element of the open array or the value of the last key.
    void Value(const QJsonValue& value);
    // One whole value already written as JSON text.
    void Text(const std::string& json);

private:
    void BeforeValue();
    void Write(const char* bytes, size_t length);

    std::FILE* m_out;
    std::vector<bool> m_first; // per open container: nothing written in it yet
    bool m_afterKey = false;
};
