/*
 * Checks the skin helpers that turn skin-file text into numbers, colours and twip offsets.
 * Skins::leadingNumber reads the number at the head of a string, and roundToRange rounds half to
 * even into a clamp. The triple, offset and transparency-colour parsers are tested through these
 * two rules, so a change in either shows up in several tables. Each slot pairs a _data table with
 * a body that fetches one row and compares the exact result, and colourToRgb ties the packed
 * colour layout to Qt's ARGB values.
 */
#include "core/twips.h"
#include "skin/modskin.h"
#include "tests/support/testenv.h"

#include <QtTest>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace Dialmere;

static TestEnv testEnv;

namespace {
// Builds strings from UTF-8 so rows can hold non-ASCII digits and characters outside the Basic
// Multilingual Plane.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// Packs a colour the way the parsers return it, red in the low byte and blue in the third:
// rgb(255, 128, 0) is 255 + 32768 = 33023, the "orange" row.
qint32 rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}
} // namespace

class TstModSkin : public QObject {
    Q_OBJECT

private slots:
    // Blanks (space, tab, line feed) are skipped even inside the number, so "1 2" reads as 12,
    // while a carriage return or comma ends it. Text that starts with no number, NaN and inf
    // included, gives 0 rather than failing. Only ASCII digits count, and "&H" or "&O" introduces
    // hex or octal with no sign allowed before it.
    void leadingNumber_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("ERROR") << "ERROR" << 0.0;
        QTest::newRow("trailing text") << "12abc" << 12.0;
        QTest::newRow("space inside") << "1 2" << 12.0;
        QTest::newRow("tab and line feed inside") << "\t1\n2 " << 12.0;
        QTest::newRow("carriage return ends") << "1\r2" << 1.0;
        QTest::newRow("comma ends") << "1,5" << 1.0;
        QTest::newRow("negative") << " -5" << -5.0;
        QTest::newRow("blank after sign") << "- 5" << -5.0;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("fraction") << "3.25" << 3.25;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("negative point first") << "-.5" << -0.5;
        QTest::newRow("point alone") << "." << 0.0;
        QTest::newRow("second point ends") << "1.2.3" << 1.2;
        QTest::newRow("comma is no point") << "3,25" << 3.0;
        QTest::newRow("exponent E") << "1E3" << 1000.0;
        // "d" works as an exponent letter like "e", so "1d-2" is 0.01.
        QTest::newRow("exponent d") << "1d-2" << 0.01;
        QTest::newRow("exponent with blanks") << "2 e + 2" << 200.0;
        QTest::newRow("exponent without digits") << "2E" << 2.0;
        QTest::newRow("exponent sign only") << "2E+x" << 2.0;
        QTest::newRow("hex prefix") << "&H1F" << 31.0;
        QTest::newRow("hex lower case") << "&hff" << 255.0;
        QTest::newRow("octal prefix") << "&O17" << 15.0;
        // Octal reading stops at the first digit outside 0..7: "&o178" reads octal 17, which is
        // 15.
        QTest::newRow("octal stops at 8") << "&o178" << 15.0;
        QTest::newRow("hex prefix alone") << "&H" << 0.0;
        QTest::newRow("unknown prefix") << "&X1" << 0.0;
        QTest::newRow("sign before prefix") << "-&H10" << 0.0;
        QTest::newRow("C hex is not read") << "0x1F" << 0.0;
        QTest::newRow("NaN text") << "NaN" << 0.0;
        QTest::newRow("inf text") << "inf" << 0.0;
        QTest::newRow("Arabic-Indic digits") << text("\u0661\u0662") << 0.0;
        QTest::newRow("full-width digits") << text("\uFF11\uFF12") << 0.0;
        QTest::newRow("exact decimal") << "0.1" << 0.1;
        // Thirty digits round once to the nearest double, 1.2345678901234568e29, instead of
        // gathering error digit by digit.
        QTest::newRow("many digits") << "123456789012345678901234567890" << 1.2345678901234568e29;
        QTest::newRow("leading zeros") << QString(1000, u'0') + "5" << 5.0;
        // Long inputs must still round correctly: 300 zeros after the point give exactly 1e-301, a
        // 1 after 900 zeros is lost to rounding, and 400 zeros cancelled by e-400 give exactly 1,
        // so no step may overflow on the way.
        QTest::newRow("small") << "0." + QString(300, u'0') + "1" << 1e-301;
        QTest::newRow("long mantissa") << "1." + QString(900, u'0') + "1" << 1.0;
        QTest::newRow("long integer exponent") << "1" + QString(400, u'0') + "e-400" << 1.0;
    }
    void leadingNumber() {
        QFETCH(QString, input);
        QFETCH(double, expected);
        const double got = Skins::leadingNumber(input);
        // Comparing with == demands the exact double; the message prints 17 significant digits,
        // enough to show any difference.
        QVERIFY2(got == expected, qPrintable(QString::number(got, 'g', 17)));
    }

    // Beyond the double range the result stays finite.
    void leadingNumberLimits_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("expected");
        QTest::newRow("overflow") << "1e999" << DBL_MAX;
        QTest::newRow("negative overflow") << "-1e999" << -DBL_MAX;
        QTest::newRow("just over") << "1.8e308" << DBL_MAX;
        QTest::newRow("largest") << "1.7976931348623157e308" << DBL_MAX;
        QTest::newRow("underflow") << "1e-999" << 0.0;
        QTest::newRow("negative underflow") << "-1e-400" << 0.0;
        QTest::newRow("denormal") << "5e-324" << std::numeric_limits<double>::denorm_min();
        QTest::newRow("huge exponent digits") << "1e" + QString(100, u'9') << DBL_MAX;
        QTest::newRow("huge negative exponent") << "1e-" + QString(100, u'9') << 0.0;
        QTest::newRow("zero with huge exponent") << "0e999999" << 0.0;
        QTest::newRow("400 digits") << "1" + QString(400, u'0') << DBL_MAX;
        // 300 hex digits exceed the double range, so the hex path clamps the same way as decimal.
        QTest::newRow("long hex") << "&H" + QString(300, u'F') << DBL_MAX;
    }
    void leadingNumberLimits() {
        QFETCH(QString, input);
        QFETCH(double, expected);
        const double got = Skins::leadingNumber(input);
        QVERIFY(std::isfinite(got));
        QVERIFY2(got == expected, qPrintable(QString::number(got, 'g', 17)));
    }

    // Halves go to the even neighbour for both signs: 12.5 to 12, 13.5 to 14, -2.5 to -2. Values
    // past the bounds, infinity included, clamp to the nearer bound, and NaN gives 0.
    void roundsHalfToEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("12.5") << 12.5 << qint64(12);
        QTest::newRow("13.5") << 13.5 << qint64(14);
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("-0.5") << -0.5 << qint64(0);
        QTest::newRow("-1.5") << -1.5 << qint64(-2);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("2.4999") << 2.4999 << qint64(2);
        QTest::newRow("2.5001") << 2.5001 << qint64(3);
        QTest::newRow("clamped high") << 1e300 << qint64(1000);
        QTest::newRow("clamped low") << -1e300 << qint64(-1000);
        // 1000.4 rounds to 1000, which sits exactly on the upper bound and is kept.
        QTest::newRow("at the bound") << 1000.4 << qint64(1000);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(1000);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    }
    void roundsHalfToEven() {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(Skins::roundToRange(value, -1000, 1000), expected);
    }

    // A triple is comma-separated red, green and blue, each read with leadingNumber, rounded half
    // to even and clamped to 0..255 before packing. Missing parts are 0 and a fourth part is
    // ignored, so "13.5,2.5,0.5" gives red 14, green 2, blue 0.
    void parseRgbTriple_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("orange") << "255,128,0" << 33023;
        QTest::newRow("white with spaces") << "255, 255, 255" << 16777215;
        QTest::newRow("black") << "0,0,0" << 0;
        QTest::newRow("four parts") << "1,2,3,4" << rgb(1, 2, 3);
        QTest::newRow("two parts") << "255,128" << rgb(255, 128, 0);
        QTest::newRow("one part") << "255" << 255;
        QTest::newRow("half to even down") << "12.5,0,0" << 12;
        QTest::newRow("half to even up") << "13.5,2.5,0.5" << rgb(14, 2, 0);
        QTest::newRow("empty parts") << ",,5" << rgb(0, 0, 5);
        QTest::newRow("ERROR") << "ERROR" << 0;
        QTest::newRow("empty") << "" << 0;
        // 256, 1000 and 255.5 all end at 255.
        QTest::newRow("above a byte") << "256,1000,255.5" << rgb(255, 255, 255);
        QTest::newRow("below zero") << "-1,-0.5,-1e999" << 0;
        // leadingNumber has already clamped 1e999 to DBL_MAX, which the byte clamp turns into 255.
        QTest::newRow("overflowing parts") << "1e999,0,1e999" << rgb(255, 0, 255);
        // Parts go through leadingNumber, so hex and octal prefixes work here too: &O10 is 8.
        QTest::newRow("hex part") << "&HFF,&O10,0" << rgb(255, 8, 0);
        QTest::newRow("junk") << "red,green,blue" << 0;
    }
    void parseRgbTriple() {
        QFETCH(QString, input);
        QFETCH(qint32, expected);
        QCOMPARE(Skins::parseRgbTriple(input), expected);
    }

    // An offset is "x,y" in pixels: x is read before the comma and y from after it to the end, and
    // with no comma both are 0. Each is rounded half to even to whole pixels, clamped, multiplied
    // by its factor and rounded half to even again into the qint16 range.
    void parseOffset_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("factorX");
        QTest::addColumn<double>("factorY");
        QTest::addColumn<qint16>("x");
        QTest::addColumn<qint16>("y");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("10,20") << "10,20" << 15.0 << 15.0 << qint16(150) << qint16(300);
        QTest::newRow("-5,3") << "-5,3" << 15.0 << 15.0 << qint16(-75) << qint16(45);
        QTest::newRow("no comma") << "10" << 15.0 << 15.0 << qint16(0) << qint16(0);
        QTest::newRow("ERROR") << "ERROR" << 15.0 << 15.0 << qint16(0) << qint16(0);
        QTest::newRow("empty x") << ",7" << 15.0 << 15.0 << qint16(0) << qint16(105);
        QTest::newRow("y to the end") << "1,2,3" << 15.0 << 15.0 << qint16(15) << qint16(30);
        // 1.5 and 2.5 both become 2 pixels before scaling, so each gives 30, not 22.5 and 37.5.
        QTest::newRow("pixels rounded first")
            << "1.5,2.5" << 15.0 << 15.0 << qint16(30) << qint16(30);
        // 1 × 12.5 = 12.5 rounds down to 12 and 3 × 12.5 = 37.5 rounds up to 38.
        QTest::newRow("twips rounded half even")
            << "1,3" << 12.5 << 12.5 << qint16(12) << qint16(38);
        QTest::newRow("other factors") << "10,10" << 15.0 << 7.5 << qint16(150) << qint16(75);
        // 2184 × 15 = 32760 fits a qint16; in the next row 2185 × 15 = 32775 clamps to 32767, and
        // -32775 to -32768.
        QTest::newRow("largest that fits")
            << "2184,-2184" << 15.0 << 15.0 << qint16(32760) << qint16(-32760);
        QTest::newRow("result clamped")
            << "2185,-2185" << 15.0 << 15.0 << qint16(32767) << qint16(-32768);
        // The pixel count is clamped before scaling, so 40000 at factor 0.5 gives 16384, not
        // 20000.
        QTest::newRow("pixels clamped")
            << "40000,-40000" << 0.5 << 0.5 << qint16(16384) << qint16(-16384);
        QTest::newRow("overflowing text")
            << "1e999,-1e999" << 15.0 << 15.0 << qint16(32767) << qint16(-32768);
        // 1 × inf is infinity and clamps to 32767, but 0 × inf is NaN and gives 0.
        QTest::newRow("infinite factor") << "1,0" << inf << inf << qint16(32767) << qint16(0);
        QTest::newRow("NaN factor") << "1,1" << nan << nan << qint16(0) << qint16(0);
    }
    void parseOffset() {
        QFETCH(QString, input);
        QFETCH(double, factorX);
        QFETCH(double, factorY);
        QFETCH(qint16, x);
        QFETCH(qint16, y);
        QCOMPARE(Skins::parseOffsetX(input, factorX), x);
        QCOMPARE(Skins::parseOffsetY(input, factorY), y);
    }

    // The one-argument overloads scale by the screen's twips per pixel, so the expectation is
    // built from Core::twipsPerPixelX and Y with the same rounding rather than a fixed number.
    void parseOffsetUsesScreen() {
        QCOMPARE(Skins::parseOffsetX("10,20"),
                 qint16(Skins::roundToRange(10 * Core::twipsPerPixelX(), -32768, 32767)));
        QCOMPARE(Skins::parseOffsetY("10,20"),
                 qint16(Skins::roundToRange(20 * Core::twipsPerPixelY(), -32768, 32767)));
    }

    // Only a single ASCII character 0-9, a-f or A-F has a value; anything else, including an empty
    // or two-character string and non-ASCII digits, gives 0.
    void hexDigitValue_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("expected");
        QTest::newRow("F") << "F" << 15;
        QTest::newRow("f") << "f" << 15;
        QTest::newRow("a") << "a" << 10;
        QTest::newRow("C") << "C" << 12;
        QTest::newRow("9") << "9" << 9;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("g") << "g" << 0;
        QTest::newRow("#") << "#" << 0;
        QTest::newRow("space") << " " << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("two characters") << "12" << 0;
        QTest::newRow("full-width A") << text("\uFF21") << 0;
        QTest::newRow("Arabic-Indic three") << text("\u0663") << 0;
    }
    void hexDigitValue() {
        QFETCH(QString, input);
        QFETCH(int, expected);
        QCOMPARE(Skins::hexDigitValue(input), expected);
    }

    // Digits are read as a plain hexadecimal number, so "FF8000" is 0xFF8000 = 16744448 with FF in
    // the high byte. A non-hex character counts 0 but still takes its place, so "1G" is 0x10 = 16,
    // and "#ff8000" gives the same value as "FF8000". Results above 0xFFFFFF clamp to 16777215
    // however many digits follow, and leading zeros beyond six are harmless.
    void parseHexColour_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("FF8000") << "FF8000" << 16744448;
        QTest::newRow("#ff8000") << "#ff8000" << 16744448;
        QTest::newRow("0000FF") << "0000FF" << 255;
        QTest::newRow("white") << "fFfFfF" << 16777215;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("short") << "1F" << 31;
        QTest::newRow("non-digit keeps its place") << "1G" << 16;
        QTest::newRow("leading zeros beyond six") << "00000000FF" << 255;
        QTest::newRow("seventh digit clamps") << "1000000" << 16777215;
        QTest::newRow("far digit clamps") << "F" + QString(100, u'0') << 16777215;
        QTest::newRow("very long") << QString(100000, u'F') << 16777215;
        // A character outside the Basic Multilingual Plane, stored as two UTF-16 units, takes one
        // place: "F" followed by it is 0xF0 = 240.
        QTest::newRow("wide character is one place") << text("F\U0001F600") << 240;
        QTest::newRow("wide character last") << text("\U0001F600F") << 15;
    }
    void parseHexColour() {
        QFETCH(QString, input);
        QFETCH(qint32, expected);
        QCOMPARE(Skins::parseHexColour(input), expected);
    }

    // The string is cut into three-character groups, read as numbers and combined as red + 256 ×
    // green + 65536 × blue before one rounding and a clamp to 0..16777215. Blue comes from the
    // last three characters, so a string of three or fewer is read as both red and blue: "12"
    // gives rgb(12, 0, 12).
    void parseTransColour_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("magenta") << "255000255" << 16711935;
        QTest::newRow("green") << "000255000" << 65280;
        QTest::newRow("blue") << "000000255" << rgb(0, 0, 255);
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("three characters") << "255" << rgb(255, 0, 255);
        QTest::newRow("two characters") << "12" << rgb(12, 0, 12);
        // Groups are not clamped to a byte: green 256 adds 65536, the same as blue 1.
        QTest::newRow("groups carry") << "000256000" << rgb(0, 0, 1);
        QTest::newRow("above the range") << "999999999" << 16777215;
        QTest::newRow("below zero") << "000000-99" << 0;
        QTest::newRow("exponent in a group") << "9E9000000" << 16777215;
        // Only red, "1.5" or "2.5", is non-zero; the sum rounds half to even to 2 in both rows.
        QTest::newRow("half to even up") << "1.5000000" << 2;
        QTest::newRow("half to even down") << "2.5000000" << 2;
        // Green ".50" is 0.5, and 0.5 × 256 = 128 before rounding, so a fraction reaches the next
        // byte rather than being rounded per group.
        QTest::newRow("fraction carries") << "000.50000" << 128;
        QTest::newRow("ERROR") << "ERROR" << 0;
    }
    void parseTransColour() {
        QFETCH(QString, input);
        QFETCH(qint32, expected);
        QCOMPARE(Skins::parseTransColour(input), expected);
    }

    // colourValueToRgb reads the red + 256 × green + 65536 × blue layout into opaque ARGB: hex
    // FF8000 means red 0, green 0x80, blue 0xFF, so 0xFF0080FF, while the triple 255,128,0 packs
    // to 0x0080FF and becomes 0xFFFF8000.
    void colourToRgb() {
        QCOMPARE(Skins::colourValueToRgb(Skins::parseHexColour("FF8000")), 0xFF0080FFu);
        QCOMPARE(Skins::colourValueToRgb(Skins::parseRgbTriple("255,128,0")), 0xFFFF8000u);
    }
};

QTEST_MAIN(TstModSkin)
#include "tst_modskin.moc"
