#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// A small streaming JSON writer for the tool's machine-readable output. Numbers are printed in
// their shortest form that reads back to the very same value: a float as a float, a double as
// a double. Values that JSON cannot hold (infinities, NaN) are written as null.
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    // The key of the next value inside an object.
    JsonWriter& Key(const char* key);

    void String(const QString& text);
    void Bool(bool value);
    void Null();
    void Int(int64_t value);
    void Float(float value);
    void Double(double value);

    const QByteArray& Text() const { return out; }

private:
    void BeforeValue();
    // A finite number in its shortest text that reads back to the same value; otherwise null.
    template <typename Real>
    void Number(Real value);
    void Raw(const char* text) { out.append(text); }
    void Quoted(const QString& text);

    QByteArray out;
    // One entry per open object or array: whether it already holds a value.
    std::vector<bool> hasValue;
    bool afterKey = false;
};

// The shortest decimal text that reads back to the same value: for a float both when read as a
// float and when read as a double and then narrowed to a float. Only for finite values.
QByteArray ShortestText(float value);
QByteArray ShortestText(double value);
