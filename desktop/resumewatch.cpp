/*
 * Listens for logind's PrepareForSleep signal and forwards only its false argument, sent after
 * waking, as resumed(); the true argument, sent before sleep, is ignored.
 */
#include "desktop/resumewatch.h"

#include <QDBusConnection>

namespace Dialmere::Desktop {

ResumeWatch::ResumeWatch(QObject* parent, const QString& busAddress) : QObject(parent) {
    QDBusConnection bus = busAddress.isEmpty()
                              ? QDBusConnection::systemBus()
                              : QDBusConnection::connectToBus(busAddress, busAddress);
    // When no bus is reached, m_watching stays false and resumed() is never emitted.
    if (!bus.isConnected())
        return;
    m_watching = bus.connect(QStringLiteral("org.freedesktop.login1"),
                             QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"),
                             QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void ResumeWatch::prepareForSleep(bool sleeping) {
    if (!sleeping)
        emit resumed();
}

} // namespace Dialmere::Desktop
