/*
 * Writes JSON punctuation as the calls come in. A stack of flags, one for each open container,
 * tells whether the next element or key needs a comma, and keys and values go straight to the
 * stream, so calls have to nest as the JSON does.
 */
#include "jsonstream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace {

// The compact text of one value, by Qt's writer: a scalar is written as the one element of an
// array, whose brackets are then left off.
QByteArray CompactText(const QJsonValue& value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For true, Qt writes [true], six bytes; taking four from index 1 leaves true.
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

void CJsonStream::Write(const char* bytes, size_t length) {
    std::fwrite(bytes, 1, length, m_out);
}

void CJsonStream::BeforeValue() {
    // A key has already written any comma for its member, so the value after it adds none.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_first.empty())
        return;
    if (!m_first.back())
        Write(",", 1);
    m_first.back() = false;
}

void CJsonStream::BeginObject() {
    BeforeValue();
    Write("{", 1);
    m_first.push_back(true);
}

void CJsonStream::EndObject() {
    // The parent's flag was cleared when this container opened, so a following sibling gets its
    // comma.
    m_first.pop_back();
    Write("}", 1);
}

void CJsonStream::BeginArray() {
    BeforeValue();
    Write("[", 1);
    m_first.push_back(true);
}

void CJsonStream::EndArray() {
    m_first.pop_back();
    Write("]", 1);
}

void CJsonStream::Key(const char* name) {
    BeforeValue();
    Write("\"", 1);
    Write(name, std::strlen(name));
    Write("\":", 2);
    m_afterKey = true;
}

void CJsonStream::Value(const QJsonValue& value) {
    BeforeValue();
    const QByteArray text = CompactText(value);
    Write(text.constData(), static_cast<size_t>(text.size()));
}

void CJsonStream::Text(const std::string& json) {
    BeforeValue();
    Write(json.data(), json.size());
}
