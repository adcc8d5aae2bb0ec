// Fakes of the seams every program shares (message boxes, process starts, the
// time, the store writes with their key signal). Each one installs itself for
// its own lifetime and then puts back what was in use before, so a test holds
// one as a member or a local and never restores anything by hand.
#pragma once

#include "app/seams.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// One message box as the user would have seen it.
struct ShownMessage {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    bool modal; // ask() rather than tell()
};

// Message boxes that note what they show and answer at once.
class FakeMessages : public Dialmere::App::Seams::Messages {
public:
    QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text,
                                    QMessageBox::StandardButtons buttons) override;
    QWidget* tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text) override;
    void beep() override { ++beeps; }

    // The titles of the boxes shown, in order.
    QStringList titles() const;
    // Each box shown as "title: text".
    QStringList lines() const;
    // Forgets what was shown, the answers left and the hook.
    void clear();

    QList<ShownMessage> shown;
    QList<QMessageBox::StandardButton> answers; // for ask(), in order; then Ok
    std::function<void()> onAsk;                // runs while a modal box is up
    int beeps = 0;

private:
    Dialmere::App::Seams::Scoped<Dialmere::App::Seams::Messages> m_installed{*this};
};

// Starts nothing: notes each program with its arguments. An empty program is
// refused, as the real starter refuses it.
class FakeProcesses : public Dialmere::App::Seams::Processes {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
    // Gives the id 4242 and runs onStart before the start is noted.
    bool startDetachedWithPid(const QString& program, const QStringList& arguments,
                              qint64* pid) override;
    bool isRunning(qint64) override { return running; }

    // Each start as one line: the program and its arguments, blank-separated.
    QStringList lines() const;
    // Back to as made.
    void clear();

    QList<QStringList> started; // program first, then its arguments
    bool refuse = false;        // every start fails
    QStringList failing;        // these programs fail to start
    bool running = true;        // what isRunning() says of any started program
    std::function<void()> onStart;

private:
    Dialmere::App::Seams::Scoped<Dialmere::App::Seams::Processes> m_installed{*this};
};

// A clock that shows `time` until the test moves it.
class FakeClock : public Dialmere::App::Seams::Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime()) : time(start) {}
    QDateTime now() const override { return time; }
    QDateTime time;

private:
    Dialmere::App::Seams::Scoped<Dialmere::App::Seams::Clock> m_installed{*this};
};

// Stands in for the store writes and the key signal of a module: notes every
// step in order, passes the writes on to the real store when `toStore` is set,
// and fails the step numbered `failAt` (from 0, writes and keys counted
// together). A failed write does not reach the store.
class FakePublisher : public Dialmere::App::Seams::Publisher {
public:
    struct Write {
        QString section, key, text;
        bool operator==(const Write& o) const {
            return section == o.section && key == o.key && text == o.text;
        }
    };

    bool save(const QString& section, const QString& key, const QString& text) override;
    // One step for the whole group: "Dir=a; Name=b" in the log, "Dir+Name"
    // in stepKeys(), each key in writes.
    bool saveAll(const QString& section, const Dialmere::Core::Store::KeyTexts& values) override;
    bool sendKey(int keyCode, bool wait) override;

    // The key names of the steps, without the written texts: "Dir", "F2".
    QStringList stepKeys() const;
    // Back to as made: nothing noted, nothing failing, no store.
    void clear();

    QList<Write> writes;
    QList<QPair<int, bool>> keys; // key code, whether the sender waited
    QStringList log;              // "key=text" for a write, "F2" for a key
    int failAt = -1;
    bool toStore = false;
    bool keyTaken = true; // what a key that does not fail returns

private:
    Dialmere::App::Seams::Scoped<Dialmere::App::Seams::Publisher> m_installed{*this};
};

// The offscreen platform cannot shape or raise windows and says so each time;
// those lines are noise in a test's output.
void quietOffscreenWarnings();
