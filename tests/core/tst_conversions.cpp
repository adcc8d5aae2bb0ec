// The readers' conversions of stored texts and the writers' forms.
#include "core/conversions.h"
#include "tests/support/testenv.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace Dialmere;

// File-scope, so it is built before QTEST_GUILESS_MAIN starts the application and lasts until the
// program exits.
static TestEnv testEnv;

// Each check is data-driven: QtTest runs a slot once per row that its _data slot adds, and QFETCH
// pulls that row's columns by name.
class TestConversions : public QObject {
    Q_OBJECT

private slots:
    void integer_data();
    void integer();
    void smallInteger_data();
    void smallInteger();
    void number_data();
    void number();
    void flag_data();
    void flag();
    void tick_data();
    void tick();
    void numberText_data();
    void numberText();
    void writersFormsReadBack();
};

void TestConversions::integer_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // the fallback is 77

    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plus sign") << "+42" << 42;
    QTest::newRow("minus sign") << "-42" << -42;
    QTest::newRow("blanks around") << "  12 \t" << 12;
    QTest::newRow("leading zeros") << "007" << 7;
    // Halves round to the even neighbour: 12.5 goes down to 12 and 13.5 up to 14, and likewise for
    // negatives, -2.5 to -2 and -3.5 to -4. Anything off the half rounds to the nearest integer,
    // as 2.4999 and 2.5001 show.
    QTest::newRow("half down to even") << "12.5" << 12;
    QTest::newRow("half up to even") << "13.5" << 14;
    QTest::newRow("negative half to even") << "-2.5" << -2;
    QTest::newRow("negative half away to even") << "-3.5" << -4;
    QTest::newRow("zero point five") << "0.5" << 0;
    QTest::newRow("below half") << "2.4999" << 2;
    QTest::newRow("above half") << "2.5001" << 3;
    // A missing integer part or a missing fraction is accepted, and an exponent is applied before
    // rounding, so 1.5e2 gives 150.
    QTest::newRow("fraction only") << ".6" << 1;
    QTest::newRow("trailing point") << "5." << 5;
    QTest::newRow("exponent") << "1.5e2" << 150;
    // Results are held to -32768..32767, and rounding happens before clamping. 32767.5 rounds to
    // the even 32768 and is then clamped back to 32767, while -32768.5 rounds to the even -32768
    // itself.
    QTest::newRow("largest") << "32767" << 32767;
    QTest::newRow("smallest") << "-32768" << -32768;
    QTest::newRow("half above largest") << "32767.5" << 32767;
    QTest::newRow("half below smallest") << "-32768.5" << -32768;
    // Out-of-range numbers clamp rather than fall back. This holds even when the double parse
    // overflows (1e400), and a 30-digit integer clamps the same way. An underflow such as 1e-400
    // gives 0.
    QTest::newRow("above range clamps") << "40000" << 32767;
    QTest::newRow("below range clamps") << "-40000" << -32768;
    QTest::newRow("huge exponent") << "1e400" << 32767;
    QTest::newRow("huge negative exponent") << "-1e400" << -32768;
    QTest::newRow("tiny") << "1e-400" << 0;
    QTest::newRow("many digits") << "123456789012345678901234567890" << 32767;
    // From here on each text is rejected as a whole and the fallback 77 comes back. Blanks are
    // trimmed only at the ends, one optional sign must touch the digits, only '.' is a decimal
    // point, and hex is not read.
    QTest::newRow("empty") << "" << 77;
    QTest::newRow("blanks only") << "   " << 77;
    QTest::newRow("letters") << "abc" << 77;
    QTest::newRow("trailing letters") << "12abc" << 77;
    QTest::newRow("inner blank") << "1 2" << 77;
    QTest::newRow("blank after sign") << "- 5" << 77;
    QTest::newRow("two signs") << "+-5" << 77;
    QTest::newRow("decimal comma") << "1,5" << 77;
    QTest::newRow("hex") << "0x10" << 77;
    QTest::newRow("point only") << "." << 77;
    QTest::newRow("exponent only") << "e5" << 77;
    QTest::newRow("exponent without digits") << "1e" << 77;
    // Spellings of NaN and infinity are refused even though a C double parser takes them. Digits
    // outside ASCII and the flag word True are refused as well.
    QTest::newRow("nan") << "nan" << 77;
    QTest::newRow("NaN") << "NaN" << 77;
    QTest::newRow("inf") << "inf" << 77;
    QTest::newRow("infinity") << "-Infinity" << 77;
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << 77;
    QTest::newRow("flag word") << "True" << 77;
}

void TestConversions::integer() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The cast lets QCOMPARE compare two ints, whatever integer type toInteger returns.
    QCOMPARE(int(Core::Conv::toInteger(text, 77)), expected);
}

void TestConversions::smallInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // the fallback is 9

    QTest::newRow("plain") << "2" << 2;
    QTest::newRow("largest") << "255" << 255;
    QTest::newRow("above range") << "300" << 255;
    QTest::newRow("far above range") << "40000" << 255;
    QTest::newRow("negative") << "-1" << 0;
    QTest::newRow("negative half") << "-0.5" << 0;
    QTest::newRow("half to even below") << "254.5" << 254;
    QTest::newRow("half to even above range") << "255.5" << 255;
    QTest::newRow("half to even") << "12.5" << 12;
    QTest::newRow("blanks") << " 3 " << 3;
    QTest::newRow("letters") << "two" << 9;
    QTest::newRow("empty") << "" << 9;
}

void TestConversions::smallInteger() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(Core::Conv::toSmallInteger(text, 9)), expected);
}

// Reads a double without rounding. Overflow clamps to plus or minus DBL_MAX, underflow gives 0,
// and NaN or infinity texts give the fallback 3.
void TestConversions::number_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected"); // the fallback is 3

    QTest::newRow("integer") << "1500" << 1500.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("negative with blanks") << " -0.125 " << -0.125;
    QTest::newRow("no rounding") << "2.4" << 2.4;
    QTest::newRow("exponent") << "1e+20" << 1e20;
    QTest::newRow("huge exponent clamps") << "1e400" << DBL_MAX;
    QTest::newRow("huge negative clamps") << "-1e400" << -DBL_MAX;
    QTest::newRow("tiny") << "1e-400" << 0.0;
    QTest::newRow("nan") << "nan" << 3.0;
    QTest::newRow("inf") << "inf" << 3.0;
    QTest::newRow("letters") << "three" << 3.0;
    QTest::newRow("empty") << "" << 3.0;
}

void TestConversions::number() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double v = Core::Conv::toNumber(text, 3.0);
    // Checked first because the clamping rows must never yield an infinity, and a NaN would
    // compare equal to nothing.
    QVERIFY(std::isfinite(v));
    QCOMPARE(v, expected);
}

// A flag accepts True or False in any letter case with blanks trimmed, or a number, which reads as
// on when nonzero without rounding, so 0.4 is on. Anything else, including NaN and a word with
// extra letters, leaves the given fallback, which is why yes appears with both fallbacks.
void TestConversions::flag_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");

    QTest::newRow("True") << "True" << false << true;
    QTest::newRow("TRUE") << "TRUE" << false << true;
    QTest::newRow("true with blanks") << " true " << false << true;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("false") << "false" << true << false;
    QTest::newRow("one") << "1" << false << true;
    QTest::newRow("zero") << "0" << true << false;
    QTest::newRow("zero fraction") << "0.0" << true << false;
    QTest::newRow("two") << "2" << false << true;
    QTest::newRow("minus one") << "-1" << false << true;
    QTest::newRow("small fraction") << "0.4" << false << true;
    QTest::newRow("yes keeps fallback on") << "yes" << true << true;
    QTest::newRow("yes keeps fallback off") << "yes" << false << false;
    QTest::newRow("empty keeps fallback") << "" << true << true;
    QTest::newRow("word with suffix") << "Truex" << false << false;
    QTest::newRow("nan") << "nan" << true << true;
}

void TestConversions::flag() {
    QFETCH(QString, text);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);
    QCOMPARE(Core::Conv::toFlag(text, fallback), expected);
}

// A tick rounds the number half to even first, so 0.4 and 0.5 give 0 and 0.6 gives 1. Because the
// fallback here is 1, the rows for 2, -1 and 99999 pass whether such counts read as ticked or fall
// back.
void TestConversions::tick_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // the fallback is 1

    QTest::newRow("ticked") << "1" << 1;
    QTest::newRow("unticked") << "0" << 0;
    QTest::newRow("two ticks") << "2" << 1;
    QTest::newRow("negative ticks") << "-1" << 1;
    QTest::newRow("huge ticks") << "99999" << 1;
    QTest::newRow("rounds to zero") << "0.4" << 0;
    QTest::newRow("half rounds to even zero") << "0.5" << 0;
    QTest::newRow("rounds to one") << "0.6" << 1;
    QTest::newRow("blanks") << " 0 " << 0;
    QTest::newRow("letters") << "x" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestConversions::tick() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(Core::Conv::toTick(text, 1), expected);
}

// Each value is written as the shortest text that reads back exactly: whole numbers carry no
// point, 0.1 stays 0.1, and large or small magnitudes switch to exponent form with at least two
// exponent digits. Negative zero and NaN both write 0, and infinity writes the largest finite
// double.
void TestConversions::numberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << 1500.0 << "1500";
    QTest::newRow("fraction") << 2.5 << "2.5";
    QTest::newRow("negative") << -0.125 << "-0.125";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    // 1234.5 is exact in single precision, so widening the float adds no stray digits to the text.
    QTest::newRow("single precision") << double(1234.5f) << "1234.5";
    QTest::newRow("a million") << 1e6 << "1000000";
    QTest::newRow("shortest round trip") << 0.1 << "0.1";
    QTest::newRow("very large") << 1e20 << "1e+20";
    QTest::newRow("very small") << 1e-7 << "1e-07";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << "1.7976931348623157e+308";
}

// The read-back below is skipped for non-finite values, since infinity is written as DBL_MAX and
// NaN as 0, and neither reads back as the original.
void TestConversions::numberText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    const QString text = Core::Conv::numberText(value);
    // value == 0.0 also holds for -0.0, so negative zero is expected back as the positive zero
    // that the text 0 reads as.
    QCOMPARE(text, expected);
    // Whatever is written reads back as the same (finite) value.
    if (std::isfinite(value))
        QCOMPARE(Core::Conv::toNumber(text, 42.0), value == 0.0 ? 0.0 : value);
}

// Dialmere writes flags, DMSettings writes ticks, and each reads the other's.
void TestConversions::writersFormsReadBack() {
    // Each fallback is the opposite of the value written, so a text the reader failed to recognise
    // makes the compare fail instead of passing by chance. Both writers' texts must read as flags,
    // and the tick text must also read as a tick.
    for (const bool on : {false, true}) {
        QCOMPARE(Core::Conv::toFlag(Core::Conv::flagText(on), !on), on);
        QCOMPARE(Core::Conv::toFlag(Core::Conv::tickText(on), !on), on);
        QCOMPARE(Core::Conv::toTick(Core::Conv::tickText(on), on ? 0 : 1), on ? 1 : 0);
    }
    // The exact texts are fixed as well: True and False for flags, 1 and 0 for ticks.
    QCOMPARE(Core::Conv::flagText(true), QStringLiteral("True"));
    QCOMPARE(Core::Conv::flagText(false), QStringLiteral("False"));
    QCOMPARE(Core::Conv::tickText(true), QStringLiteral("1"));
    QCOMPARE(Core::Conv::tickText(false), QStringLiteral("0"));
}

// Builds main with a QCoreApplication and no GUI, then runs every private slot of TestConversions.
QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
