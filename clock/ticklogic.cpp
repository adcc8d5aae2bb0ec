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
    const qint64 ms = now.toMSecsSinceEpoch();
    const qint64 early = m_armedFor * 1000 - ms;
    if (m_armedFor > floorDiv(ms, 1000) && early <= EarlyWakeMs)
        return now.addMSecs(early);
    return now;
}

int TickLogic::msUntilNextTick(const QDateTime& now, bool captionOnScreen) {
    const qint64 ms = now.toMSecsSinceEpoch();
    const qint64 wall = floorDiv(ms, 1000);
    // The second on show: one ahead of the wall clock after an early wake-up.
    const qint64 current = m_lastShown == wall + 1 ? m_lastShown : wall;
    m_sleeping = !captionOnScreen;
    m_armedFor = m_sleeping ? (floorDiv(current, 60) + 1) * 60 : current + 1;
    return int(m_armedFor * 1000 - ms);
}

bool TickLogic::alarmDue(const QString& alarmText, qint64 previous, qint64 now) {
    if (now <= previous || now - previous >= MaxAlarmGapSecs)
        return false;
    // Every second of the interval is compared as text, exactly as the stored
    // time is written, so a tick that came late or was skipped loses nothing.
    for (qint64 s = previous + 1; s <= now; ++s) {
        const QTime t = QDateTime::fromSecsSinceEpoch(s).time();
        if (Core::formatTime(t, kAlarmCompareFormat) == alarmText)
            return true;
    }
    return false;
}

void TickLogic::tick(const QDateTime& wallNow, ClockState& state, TickHost& host) {
    const QDateTime now = shownTime(wallNow);
    host.setCaption(Core::formatTime(now.time(), state.timeFormat));

    const qint64 nowSecs = now.toSecsSinceEpoch();
    m_lastShown = nowSecs;
    if (m_lastCheck < 0)
        m_lastCheck = nowSecs - 1; // the start-up second counts for the alarm
    tickCount = quint8(qMin(255, tickCount + 1));
    // On the first tick of each new minute, or after 60 ticks without one.
    if (nowSecs / 60 != m_lastCheck / 60 || tickCount >= 60)
        minuteCheck(nowSecs, now, state, host);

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

void TickLogic::minuteCheck(qint64 nowSecs, const QDateTime& now, ClockState& state,
                            TickHost& host) {
    tickCount = 0;
    const QString alarm = Core::Store::get(Core::Keys::Alarm::Time);
    const qint64 previous = m_lastCheck;
    m_lastCheck = nowSecs;
    if (alarmDue(alarm, previous, nowSecs))
        fireAlarm(host);

    if (state.dateToolTip) {
        const QString date = Core::formatDate(now.date(), state.dateFormat);
        if (date != host.captionToolTip())
            host.setCaptionToolTip(date);
    }
    host.minutePassed();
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
