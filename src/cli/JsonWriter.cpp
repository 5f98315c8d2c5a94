#include "cli/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

template <typename T>
QByteArray Shortest(T value)
{
    // std::to_chars without a precision gives the shortest round-trip form.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

}  // namespace

QByteArray ShortestText(float value)
{
    // Most readers parse a JSON number as a double and narrow it to a float. The shortest float
    // text nearly always survives that double rounding; where it would not, print the float's
    // exact double value instead, which reads back exactly either way.
    QByteArray text = Shortest(value);
    double parsed = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), parsed);
    if (static_cast<float>(parsed) == value)
        return text;
    return Shortest(static_cast<double>(value));
}
QByteArray ShortestText(double value) { return Shortest(value); }

void JsonWriter::BeginObject()
{
    BeforeValue();
    Raw("{");
    hasValue.push_back(false);
}

void JsonWriter::EndObject()
{
    hasValue.pop_back();
    Raw("}");
}

void JsonWriter::BeginArray()
{
    BeforeValue();
    Raw("[");
    hasValue.push_back(false);
}

void JsonWriter::EndArray()
{
    hasValue.pop_back();
    Raw("]");
}

JsonWriter& JsonWriter::Key(const char* key)
{
    BeforeValue();
    Quoted(QString::fromLatin1(key));
    Raw(":");
    afterKey = true;
    return *this;
}

void JsonWriter::BeforeValue()
{
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!hasValue.empty()) {
        if (hasValue.back())
            Raw(",");
        hasValue.back() = true;
    }
}

void JsonWriter::String(const QString& text)
{
    BeforeValue();
    Quoted(text);
}

void JsonWriter::Quoted(const QString& text)
{
    out.append('"');
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\');
            out.append(c);
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out.append(escaped);
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    Raw(value ? "true" : "false");
}

void JsonWriter::Null()
{
    BeforeValue();
    Raw("null");
}

void JsonWriter::Int(int64_t value)
{
    BeforeValue();
    out.append(QByteArray::number(static_cast<qlonglong>(value)));
}

template <typename Real>
void JsonWriter::Number(Real value)
{
    BeforeValue();
    if (std::isfinite(value))
        out.append(ShortestText(value));
    else
        Raw("null");
}

void JsonWriter::Float(float value) { Number(value); }

void JsonWriter::Double(double value) { Number(value); }
