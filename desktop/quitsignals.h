// The polite ways of ending a program from outside (SIGTERM from a kill or a
// shutdown, SIGINT from Ctrl+C, SIGHUP when the terminal goes) turned into a
// Qt signal, so the program can store its state and end as its own Quit does.
//
// A signal handler may do almost nothing safely, so it only writes the signal
// number into one end of a socket pair; the other end wakes the event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace Dialmere::Desktop {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Catches SIGTERM, SIGINT and SIGHUP from now on. One object at a time;
    // a second one catches nothing.
    explicit QuitSignals(QObject* parent = nullptr);
    // Gives the three signals back their default action.
    ~QuitSignals() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    // One of the signals arrived. A second one of the same kind after this
    // ends the program at once: a quit path that hangs can still be ended.
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Dialmere::Desktop
