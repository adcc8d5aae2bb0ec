// Tells when the machine wakes from suspend or hibernation: logind's
// PrepareForSleep(false) on the system bus. Without a system bus (or without
// logind) it never tells anything and costs nothing more.
#pragma once

#include <QObject>
#include <QString>

namespace Dialmere::Desktop {

class ResumeWatch : public QObject {
    Q_OBJECT
public:
    // Listens on the system bus, or on the bus at `busAddress` when a test
    // names one.
    explicit ResumeWatch(QObject* parent = nullptr, const QString& busAddress = QString());

    // Whether the system bus was reached and the signal is listened to.
    bool watching() const { return m_watching; }

signals:
    void resumed();

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool m_watching = false;
};

} // namespace Dialmere::Desktop
