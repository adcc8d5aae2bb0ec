// The date and time format language: the clock's own formats, formats a user
// may type, the locale's names and separators, and formats from strangers.
#include "core/timeformat.h"
#include "tests/support/testenv.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace Dialmere;

static TestEnv testEnv;

namespace {

// Both locales are fixed rather than taken from the system, so month and day names, designators
// and separators are the same on every machine that runs the test.
const QLocale enUS(QLocale::English, QLocale::UnitedStates);
const QLocale deDE(QLocale::German, QLocale::Germany);
// 19:05:09 on Saturday 8 December 2001.
const QDateTime sample(QDate(2001, 12, 8), QTime(19, 5, 9));

} // namespace

// Each *_data slot adds rows under named columns, and the slot of the same name without the suffix
// runs once per row, reading the columns back with QFETCH.
class TestTimeFormat : public QObject {
    Q_OBJECT

private slots:
    void english_data();
    void english();
    void timeAndDateAlone_data();
    void timeAndDateAlone();
    void german_data();
    void german();
    void separatorsFromLocale_data();
    void separatorsFromLocale();
    void emptyFormatAndInvalidValue();
    void strangeFormatsStayBounded();
};

void TestTimeFormat::english_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // t is 19:05:09. Each row supplies only a time, and english() always pairs it with 8 December
    // 2001, so date tokens give the same values in every row.
    const QTime t = sample.time();
    // The formats the clock and its modules offer.
    QTest::newRow("hh:mm:ss") << t << "hh:mm:ss"
                              << "19:05:09";
    QTest::newRow("hh:mm:ss ampm") << t << "hh:mm:ss ampm"
                                   << "07:05:09 PM";
    QTest::newRow("h:mm:ss") << t << "h:mm:ss"
                             << "19:05:09";
    QTest::newRow("h:mm:ss ampm") << t << "h:mm:ss ampm"
                                  << "7:05:09 PM";
    QTest::newRow("yy/mm/dd") << t << "yy/mm/dd"
                              << "01/12/08";
    QTest::newRow("yyyy/mm/dd") << t << "yyyy/mm/dd"
                                << "2001/12/08";
    QTest::newRow("mmm d, yyyy") << t << "mmm d, yyyy"
                                 << "Dec 8, 2001";
    QTest::newRow("mmm dd/yyyy") << t << "mmm dd/yyyy"
                                 << "Dec 08/2001";
    // "00" is not a token, so it is copied as it stands. Only the hour and minute come from the
    // value.
    QTest::newRow("hh:mm:00 copies the zeros") << t << "hh:mm:00"
                                               << "19:05:00";
    // Midnight and noon on the 12-hour clock; AM/PM anywhere switches every hour.
    QTest::newRow("midnight") << QTime(0, 0, 7) << "h:mm:ss ampm"
                              << "12:00:07 AM";
    // Hour 12 stays 12 on the 12-hour clock and takes PM. Hour 0, in the midnight row above,
    // becomes 12 AM.
    QTest::newRow("noon") << QTime(12, 30) << "hh:mm AMPM"
                          << "12:30 PM";
    QTest::newRow("before noon") << QTime(11, 59, 59) << "h:mm:ss ampm"
                                 << "11:59:59 AM";
    QTest::newRow("designator first") << QTime(13, 1) << "ampm h:mm"
                                      << "PM 1:01";
    // Without any designator in the format, the hour stays on the 24-hour clock, so midnight
    // prints as 0.
    QTest::newRow("24-hour midnight") << QTime(0, 0) << "h:mm"
                                      << "0:00";
    // Letters in any case.
    QTest::newRow("upper case") << t << "HH:MM:SS AmPm"
                                << "07:05:09 PM";
    QTest::newRow("typed AM/PM") << t << "h AM/PM"
                                 << "7 PM";
    QTest::newRow("typed am/pm") << QTime(7, 0) << "h am/pm"
                                 << "7 am";
    // A typed designator keeps the case of each letter it was written with. At 19:05 the pm half
    // "pM" is chosen and copied as it stands.
    QTest::newRow("typed Am/pM keeps each letter") << t << "h Am/pM"
                                                   << "7 pM";
    // A/P prints one letter: 19:05 gives "P", and the a/p row below gives "a" at 09:00.
    QTest::newRow("A/P") << t << "hA/P"
                         << "7P";
    QTest::newRow("a/p") << QTime(9, 0) << "ha/p"
                         << "9a";
    // Minutes only after an hour token; the month anywhere else, also
    // before seconds.
    QTest::newRow("m after h") << t << "h:m"
                               << "19:5";
    QTest::newRow("mm after h with text between") << t << "h \"h\" mm"
                                                  << "19 h 05";
    // With no hour token before it, mm is the month, 12, even though seconds follow. Only nn is
    // minutes in every position.
    QTest::newRow("mm before ss is the month") << t << "mm:ss"
                                               << "12:09";
    QTest::newRow("m before s is the month") << t << "m:s"
                                             << "12:9";
    QTest::newRow("nn before ss is minutes") << t << "nn:ss"
                                             << "05:09";
    QTest::newRow("mm alone is the month") << t << "mm"
                                           << "12";
    // Here mm comes after dd and before hh, so it reads as the month, 12. In the next row the
    // first mm is the month and the mm after hh is the minutes.
    QTest::newRow("mm after a date token") << t << "dd/mm hh"
                                           << "08/12 19";
    QTest::newRow("date and time") << t << "mm/dd hh:mm"
                                   << "12/08 19:05";
    QTest::newRow("n and nn") << t << "n nn"
                              << "5 05";
    QTest::newRow("s") << t << "s"
                       << "9";
    // Names.
    QTest::newRow("mmmm") << t << "mmmm"
                          << "December";
    QTest::newRow("ddd dddd") << t << "ddd dddd"
                              << "Sat Saturday";
    QTest::newRow("ddddd short date") << t << "ddddd"
                                      << "12/8/01";
    QTest::newRow("dddddd long date") << t << "dddddd"
                                      << "Saturday, December 8, 2001";
    // 2001 is not a leap year, so 8 December is day 334 + 8 = 342.
    QTest::newRow("y is the day of the year") << t << "y"
                                              << "342";
    QTest::newRow("yyy is the year") << t << "yyy"
                                     << "2001";
    // Runs longer than any token are split from the left. yyyyyy becomes yyyy + yy, giving "2001"
    // + "01", and mmmmm becomes mmmm + m, giving "December" + "12".
    QTest::newRow("long runs split greedily") << t << "yyyyyy mmmmm"
                                              << "200101 December12";
    // Copied text.
    QTest::newRow("quoted") << t << "\"hh mm: \"hh"
                            << "hh mm: 19";
    // An unclosed quote copies everything after it literally, so the trailing "mm" is not
    // formatted.
    QTest::newRow("unclosed quote runs to the end") << t << "hh\"mm"
                                                    << "19mm";
    QTest::newRow("backslash") << t << "\\h\\:h\\\\"
                               << "h:19\\";
    // A backslash at the very end has nothing to escape and adds nothing to the output.
    QTest::newRow("trailing backslash") << t << "hh\\"
                                        << "19";
    // Letters that are not tokens are copied. In "It's", the s is a seconds token and gives 9.
    QTest::newRow("other characters, s is seconds") << t << "It's hh!"
                                                    << "It'9 19!";
    // The middle dot and the clock emoji, which is a surrogate pair, pass through unchanged.
    QTest::newRow("non-ASCII") << t << "hh\u00B7mm \U0001F552"
                               << "19\u00B705 \U0001F552";
}

void TestTimeFormat::english() {
    QFETCH(QTime, time);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(Core::formatDateTime(QDateTime(sample.date(), time), format, enUS), expected);
}

// The caption formats a time of day, the tooltip a date.
void TestTimeFormat::timeAndDateAlone_data() {
    QTest::addColumn<bool>("time");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("time: hh:mm:ss") << true << "hh:mm:ss"
                                    << "19:05:09";
    // formatTime places the time on 30 December 1899, so date tokens in a time caption print that
    // date.
    QTest::newRow("time: the zero date") << true << "yyyy-mm-dd ddd"
                                         << "1899-12-30 Sat";
    QTest::newRow("time: yyyy in the caption") << true << "hh:mm yyyy"
                                               << "19:05 1899";
    QTest::newRow("date: mmm d, yyyy") << false << "mmm d, yyyy"
                                       << "Dec 8, 2001";
    // formatDate formats the date at midnight, so time tokens give zeros, and 12 AM on the 12-hour
    // clock.
    QTest::newRow("date: midnight") << false << "hh:mm:ss"
                                    << "00:00:00";
    QTest::newRow("date: midnight 12-hour") << false << "h ampm"
                                            << "12 AM";
}

void TestTimeFormat::timeAndDateAlone() {
    QFETCH(bool, time);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(time ? Core::formatTime(sample.time(), format, enUS)
                  : Core::formatDate(sample.date(), format, enUS),
             expected);
}

void TestTimeFormat::german_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // "/" in the format is replaced by the locale's date separator, and ":" by its time separator.
    // With deDE, dd/mm/yyyy gives 08.12.2001.
    QTest::newRow("date separator") << "dd/mm/yyyy"
                                    << "08.12.2001";
    QTest::newRow("time separator") << "hh:mm:ss"
                                    << "19:05:09";
    QTest::newRow("month name in a phrase") << "d. mmmm yyyy"
                                            << "8. Dezember 2001";
    QTest::newRow("weekday") << "dddd"
                             << "Samstag";
    // The expected text is built from deDE.pmText(), so the row depends only on whatever
    // designator the German locale supplies.
    QTest::newRow("designator") << "h ampm"
                                << "7 " + deDE.pmText();
}

void TestTimeFormat::german() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(Core::formatDateTime(sample, format, deDE), expected);
}

void TestTimeFormat::separatorsFromLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::newRow("English") << enUS << ":"
                             << "/";
    QTest::newRow("German") << deDE << ":"
                            << ".";
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish) << "."
                             << ".";
    // The expected separator has no blanks around it, even where the locale's own pattern puts
    // spaces around its separator.
    QTest::newRow("Hungarian, blanks trimmed") << QLocale(QLocale::Hungarian) << ":"
                                               << ".";
    // "HH 'h' mm" has no separator of its own.
    QTest::newRow("Canadian French") << QLocale(QLocale::French, QLocale::Canada) << ":"
                                     << "-";
    // A time pattern that starts with a zone field still yields ":" as its time separator.
    QTest::newRow("Chinese, zone first") << QLocale(QLocale::Chinese) << ":"
                                         << "/";
}

void TestTimeFormat::separatorsFromLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QCOMPARE(Core::localeTimeSeparator(locale), time);
    QCOMPARE(Core::localeDateSeparator(locale), date);
    // The mm after yyyy is the month. With the Finnish row, for example, the expected text is
    // "19.05 2001.12".
    QCOMPARE(Core::formatDateTime(sample, "hh:mm yyyy/mm", locale),
             "19" + time + "05 2001" + date + "12");
}

void TestTimeFormat::emptyFormatAndInvalidValue() {
    // An empty format falls back to the locale's short format. For formatDate in enUS, that is
    // 12/8/01.
    QCOMPARE(Core::formatTime(sample.time(), QString(), enUS),
             enUS.toString(sample.time(), QLocale::ShortFormat));
    QCOMPARE(Core::formatDate(sample.date(), QString(), enUS), QStringLiteral("12/8/01"));
    QCOMPARE(Core::formatDateTime(sample, QString(), enUS),
             enUS.toString(sample, QLocale::ShortFormat));
    QCOMPARE(Core::formatDateTime(sample, QString(), deDE),
             deDE.toString(sample, QLocale::ShortFormat));
    // An invalid time, date or date-time gives an empty string for any format.
    QVERIFY(Core::formatTime(QTime(), "hh:mm", enUS).isEmpty());
    QVERIFY(Core::formatDate(QDate(), "yyyy", enUS).isEmpty());
    QVERIFY(Core::formatDateTime(QDateTime(), "yyyy", enUS).isEmpty());
    // Years outside four digits.
    QCOMPARE(Core::formatDate(QDate(12345, 1, 2), "yyyy yy", enUS), QStringLiteral("12345 45"));
    // yyyy pads to four digits after the sign, and yy takes the last two digits without the sign.
    // So the year -44 gives "-0044 44", and 12345 gives "12345 45".
    QCOMPARE(Core::formatDate(QDate(-44, 3, 15), "yyyy yy", enUS), QStringLiteral("-0044 44"));
}

// Formats come from the store, edited by hand: any text gives a bounded result
// in time linear in its length.
void TestTimeFormat::strangeFormatsStayBounded() {
    // The pieces cover unclosed quotes, lone backslashes, partial designators, long name tokens,
    // non-ASCII text and a lone high surrogate. Each is repeated 200000 times to make one format.
    const QStringList pieces = {
        "m", "mm", "\"", "\\",     "a", "am/p", "ampm",   "h",
        ":", "/",  "s",  "dddddd", "y", "x",    "\u00E9", QString(QChar(0xD800))};
    for (const QString& piece : pieces) {
        const QString format = piece.repeated(200000);
        QElapsedTimer timer;
        timer.start();
        const QString out = Core::formatDateTime(sample, format, enUS);
        // Output may grow by at most 64 characters per format character. The widest piece, dddddd,
        // gives 26 characters ("Saturday, December 8, 2001") for every 6.
        QVERIFY2(out.size() <= 64 * (format.size() + 1), qPrintable(piece));
        // A scan that rereads the format for each token would be quadratic in the format's length,
        // and would exceed the five-second limit on 200000 repetitions.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(piece));
    }
    // Minutes or month, alternating, over a long run of spacers.
    const QString spaced = "h" + QString(100000, ' ') + "m" + QString(100000, ':') + "s";
    // The m still counts as minutes after 100000 spaces following h, and s is seconds after the
    // colons. The enUS time separator is ":", so the colons come out unchanged.
    QCOMPARE(Core::formatDateTime(sample, spaced, enUS),
             "19" + QString(100000, ' ') + "5" + QString(100000, ':') + "9");
}

// Only formatting is tested, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestTimeFormat)
#include "tst_timeformat.moc"
