/*
 * Checks that ShortestText gives number text that reads back bit for bit, and that JsonWriter
 * builds a document Qt's parser accepts with the expected values. Float text must come back as the
 * same float both when read straight as a float and when read as a double narrowed to a float.
 * Doubles must read back exactly. The writer test covers nesting, commas, string escapes and
 * non-finite numbers. Values are compared through std::bit_cast, so -0.0 against 0.0 and a float
 * against its neighbour count as different.
 */
#include "cli/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// std::from_chars reads the text without regard to locale and reports where it stopped. The EXPECT
// fails the test if any character is left unread, so text with extra characters cannot pass. If
// nothing parses, the result stays 0.
double ParseDouble(const QByteArray& text)
{
    double value = 0;
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
    EXPECT_EQ(result.ptr, text.constData() + text.size()) << text.constData();
    return value;
}

// strtof rounds the text straight to a float in one step, the direct route. Unlike ParseDouble, it
// does not check for leftover characters.
float ParseFloat(const QByteArray& text) { return std::strtof(text.constData(), nullptr); }

}  // namespace

TEST(JsonWriter, FloatsReadBackExactlyAsFloatsAndThroughDoubles)
{
    const float values[] = {0.1f, 1.1f, -0.0f, 252.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 16777217.0f,
                            0.333333343f, 7.0e-10f, 123456.79f, -2.5f};
    for (const float value : values) {
        const QByteArray text = ShortestText(value);
        EXPECT_EQ(std::bit_cast<uint32_t>(ParseFloat(text)), std::bit_cast<uint32_t>(value)) << text.constData();
        // Reading as a double and then narrowing rounds twice, which can land on a different float
        // than rounding once. Every value must survive both routes.
        EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(ParseDouble(text))), std::bit_cast<uint32_t>(value))
            << text.constData();
    }
    // Short where it can be.
    EXPECT_EQ(ShortestText(0.1f), "0.1");
    EXPECT_EQ(ShortestText(252.0f), "252");
}

TEST(JsonWriter, FloatsNearARoundingBoundaryStillSurviveTheDoubleRoute)
{
    // A sweep through consecutive floats at several magnitudes: every text must come back as the
    // same float whether it is read as a float or as a double narrowed to a float.
    const float starts[] = {1.0f, 3.0e9f, 1.0e19f, 2.0e-20f, 6.0e37f};
    for (const float start : starts) {
        uint32_t bits = std::bit_cast<uint32_t>(start);
        // For a positive finite float, adding one to its bit pattern gives the next larger float.
        // The 4000 steps therefore visit consecutive representable values. ASSERT stops at the
        // first failure instead of reporting thousands.
        for (int i = 0; i < 4000; ++i, ++bits) {
            const float value = std::bit_cast<float>(bits);
            const QByteArray text = ShortestText(value);
            ASSERT_EQ(std::bit_cast<uint32_t>(ParseFloat(text)), bits) << text.constData();
            ASSERT_EQ(std::bit_cast<uint32_t>(static_cast<float>(ParseDouble(text))), bits) << text.constData();
        }
    }
}

TEST(JsonWriter, AFloatWhoseShortestTextNarrowsWronglyThroughADoubleIsWrittenLonger)
{
    // The shortest text of this float, 7.038531e-26, lies so close to the midpoint between it and
    // its upper neighbour that as a double it rounds onto the midpoint, which narrows to the
    // neighbour.
    const float value = std::bit_cast<float>(0x15AE43FDu);
    char plain[32];
    // These ASSERTs establish the premise: std::to_chars gives this shortest text, and read
    // through a double it becomes the pattern one higher. The expectations below can pass only if
    // ShortestText returns some other, longer text.
    const auto end = std::to_chars(plain, plain + sizeof plain, value).ptr;
    ASSERT_EQ(QByteArray(plain, end - plain), "7.038531e-26");
    ASSERT_EQ(std::bit_cast<uint32_t>(static_cast<float>(ParseDouble(QByteArray(plain, end - plain)))), 0x15AE43FEu);

    const QByteArray text = ShortestText(value);
    EXPECT_EQ(std::bit_cast<uint32_t>(ParseFloat(text)), 0x15AE43FDu) << text.constData();
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(ParseDouble(text))), 0x15AE43FDu) << text.constData();
}

TEST(JsonWriter, DoublesReadBackExactly)
{
    // The list includes 0.1 + 0.2 (which is not 0.3), the smallest subnormal, the largest finite
    // double and -0.0, whose sign bit the bit_cast comparison checks.
    const double values[] = {0.1 + 0.2, 3.141592653589793, 4.71238898038469, -0.0, 5e-324,
                             std::numeric_limits<double>::max(), 1e22, 2.5};
    for (const double value : values) {
        const QByteArray text = ShortestText(value);
        EXPECT_EQ(std::bit_cast<uint64_t>(ParseDouble(text)), std::bit_cast<uint64_t>(value)) << text.constData();
    }
}

TEST(JsonWriter, NestingCommasEscapesAndNonFiniteNumbers)
{
    // Each Key call returns the writer, so a value call can chain onto it. Begin and End calls
    // pair up, and the writer places the commas between items itself.
    JsonWriter json;
    json.BeginObject();
    json.Key("name").String(QStringLiteral("a \"quoted\"\\ name\twith\ncontrol \u00e9"));
    json.Key("list");
    json.BeginArray();
    json.Int(-7);
    json.Bool(true);
    json.BeginArray();
    json.EndArray();
    json.BeginObject();
    json.EndObject();
    // Infinity and NaN have no JSON form. The parsed list shows both as null, at indexes 4 and 5.
    json.Double(std::numeric_limits<double>::infinity());
    json.Float(std::numeric_limits<float>::quiet_NaN());
    // 4294967295 is past the 32-bit int range. Reading it back with toInteger shows it was written
    // whole.
    json.Int(4294967295);
    json.EndArray();
    json.Key("last").Bool(false);
    json.EndObject();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.Text(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.Text().constData();
    const QJsonObject object = document.object();
    // The quote, backslash, tab and newline must be escaped and restored exactly, and the é checks
    // that non-ASCII text survives.
    EXPECT_EQ(object["name"].toString(), QStringLiteral("a \"quoted\"\\ name\twith\ncontrol \u00e9"));
    const QJsonArray list = object["list"].toArray();
    ASSERT_EQ(list.size(), 7);
    EXPECT_EQ(list[0].toInt(), -7);
    EXPECT_TRUE(list[1].toBool());
    EXPECT_TRUE(list[2].isArray());
    EXPECT_TRUE(list[3].isObject());
    EXPECT_TRUE(list[4].isNull());
    EXPECT_TRUE(list[5].isNull());
    EXPECT_EQ(list[6].toInteger(), 4294967295);
    EXPECT_FALSE(object["last"].toBool(true));
}
