#include "clock/ticklogic.h"

#include "app/seams.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/timeformat.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace Dialmere::Clock {

namespace {
const QString kAlarmCompareFormat = QStringLiteral("hh:mm:ss");

qint64 floorDiv(qint64 a, qint64 b) {
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}
} // namespace

QDateTime TickLogic::shownTime(const QDateTime& now) const {
    if (m_armedFor == Never)
        return now;
    const qint64 ms = now.toMSecsSinceEpoch();
    const qint64 early = m_armedFor * 1000 - ms;
    if (m_armedFor > floorDiv(ms, 1000) && early <= EarlyWakeMs)
        return now.addMSecs(early);
    return now;
}

qint64 TickLogic::nextTickAt(const QDateTime& now, bool captionOnScreen) {
    const qint64 ms = now.toMSecsSinceEpoch();
    const qint64 wall = floorDiv(ms, 1000);
    // The second on show: one ahead of the wall clock after an early wake-up.
    const qint64 current = m_lastShown == wall + 1 ? m_lastShown : wall;
    m_sleeping = !captionOnScreen;
    if (m_sleeping) {
        // The next minute of the local time, which is the UTC minute only
        // where the offset is whole minutes.
        const int offset = now.offsetFromUtc();
        m_armedFor = (floorDiv(current + offset, 60) + 1) * 60 - offset;
    } else {
        m_armedFor = current + 1;
    }
    return m_armedFor * 1000;
}

int TickLogic::alarmSecondOfDay(const QString& alarmText) {
    // "hh:mm:ss" gives two digits, the locale's time separator, two digits,
    // the separator again and two digits.
    const qsizetype separator = (alarmText.size() - 6) / 2;
    if (alarmText.size() < 8 || (alarmText.size() - 6) % 2 != 0)
        return -1;
    bool okH = false, okM = false, okS = false;
    const int h = QStringView(alarmText).mid(0, 2).toInt(&okH);
    const int m = QStringView(alarmText).mid(2 + separator, 2).toInt(&okM);
    const int s = QStringView(alarmText).right(2).toInt(&okS);
    const QTime time(h, m, s);
    if (!okH || !okM || !okS || !time.isValid() ||
        Core::formatTime(time, kAlarmCompareFormat) != alarmText)
        return -1;
    return time.msecsSinceStartOfDay() / 1000;
}

void TickLogic::tick(const QDateTime& wallNow, ClockState& state, TickHost& host) {
    const QDateTime now = shownTime(wallNow);
    host.setCaption(Core::formatTime(now.time(), state.timeFormat));

    const qint64 utc = floorDiv(now.toMSecsSinceEpoch(), 1000);
    m_lastShown = utc;
    const qint64 local = utc + now.offsetFromUtc();
    if (m_lastCheck == Never)
        m_lastCheck = local - 1; // the start-up second counts for the alarm
    tickCount = quint8(qMin(255, tickCount + 1));
    // On the first tick of each new minute of the local time (after a step
    // or a zone change, at once), or after 60 ticks without one.
    if (floorDiv(local, 60) != floorDiv(m_lastCheck, 60) || tickCount >= 60)
        minuteCheck(local, now, state, host);

    if (state.quickShow != 2)
        return;
    if (state.hideMode) {
        ++showSeconds;
        const double showTime = Core::Store::get(Core::Keys::Settings::ShowTime);
        if (showSeconds < showTime)
            return;
        host.setHide(true);
    }
    showSeconds = 0;
    state.quickShow = 1;
}

void TickLogic::minuteCheck(qint64 local, const QDateTime& now, ClockState& state, TickHost& host) {
    tickCount = 0;
    const qint64 previous = m_lastCheck;
    m_lastCheck = local;
    checkAlarm(previous, local, host);

    if (state.dateToolTip) {
        const QString date = Core::formatDate(now.date(), state.dateFormat);
        if (date != host.captionToolTip())
            host.setCaptionToolTip(date);
    }
    host.minutePassed();
}

void TickLogic::checkAlarm(qint64 previous, qint64 local, TickHost& host) {
    if (local <= previous)
        return; // set back: nothing was passed
    const int second = alarmSecondOfDay(Core::Store::get(Core::Keys::Alarm::Time));
    if (second < 0)
        return;
    // The alarm's latest moment at or before now; it counts when it falls in
    // the span since the last check. Of several days passed, only the last.
    const qint64 latest = floorDiv(local - second, 86400) * 86400 + second;
    if (latest <= previous || floorDiv(latest, 60) == m_lastAlarmMinute)
        return;
    m_lastAlarmMinute = floorDiv(latest, 60);
    if (local - previous < MaxAlarmGapSecs)
        fireAlarm(host);
    else
        tellMissed(second, host);
}

void TickLogic::tellMissed(int alarmSecond, TickHost& host) {
    const QString at = Core::formatTime(QTime::fromMSecsSinceStartOfDay(alarmSecond * 1000),
                                        QStringLiteral("hh:mm"));
    // A notice only: what the alarm would have done is stale by now.
    App::Seams::messages().tell(
        host.messageParent(), QMessageBox::Information,
        QCoreApplication::translate("TickLogic", "Alarm"),
        QCoreApplication::translate("TickLogic", "Alarm at %1 was missed").arg(at));
}

void TickLogic::fireAlarm(TickHost& host) {
    host.focusIfVisible();
    const int type = Core::Store::get(Core::Keys::Alarm::Type);
    if (type == Core::Keys::Alarm::TypeMessage) {
        const QString text = Core::Store::getText(
            Core::Keys::Alarm::Message,
            QCoreApplication::translate("TickLogic", Core::Keys::Alarm::Message.def));
        // Not modal: the caption goes on ticking while the box is open.
        App::Seams::messages().tell(host.messageParent(), QMessageBox::Information,
                                    QCoreApplication::translate("TickLogic", "Alarm"), text);
    } else if (type == Core::Keys::Alarm::TypeSound) {
        App::Seams::messages().beep();
    } else {
        const QString program = Core::Store::get(Core::Keys::Alarm::Program);
        if (!App::Seams::startCommandLine(program))
            App::Seams::messages().tell(
                host.messageParent(), QMessageBox::Warning,
                QCoreApplication::translate("TickLogic", "Alarm"),
                QCoreApplication::translate("TickLogic",
                                            "The alarm could not start its program:\n%1")
                    .arg(program));
    }
}

} // namespace Dialmere::Clock
