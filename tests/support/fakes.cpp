/*
 * Implements the fakes declared in fakes.h: each message box, process start, store write and key
 * is appended to a public list for the test to read, and fields the test sets beforehand decide
 * what each call returns. The publisher numbers save, saveAll and sendKey steps together in one
 * log, so `failAt` can pick a step of any kind. Each clear() puts its fake back to its defaults.
 * quietOffscreenWarnings puts a filter in front of the message handler already installed.
 */
#include "tests/support/fakes.h"

#include "core/store.h"

using namespace Dialmere;

QMessageBox::StandardButton FakeMessages::ask(QWidget*, QMessageBox::Icon icon,
                                              const QString& title, const QString& text,
                                              QMessageBox::StandardButtons) {
    // The box is noted before onAsk runs, so the hook already finds it in `shown`.
    shown.append({icon, title, text, true});
    if (onAsk)
        onAsk();
    // Queued answers are used one per call, in order; once they run out every ask gets Ok.
    return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
}

QWidget* FakeMessages::tell(QWidget*, QMessageBox::Icon icon, const QString& title,
                            const QString& text) {
    shown.append({icon, title, text, false});
    return nullptr;
}

QStringList FakeMessages::titles() const {
    QStringList list;
    for (const ShownMessage& m : shown)
        list.append(m.title);
    return list;
}

QStringList FakeMessages::lines() const {
    QStringList list;
    for (const ShownMessage& m : shown)
        list.append(m.title + QStringLiteral(": ") + m.text);
    return list;
}

void FakeMessages::clear() {
    shown.clear();
    answers.clear();
    onAsk = nullptr;
    beeps = 0;
}

bool FakeProcesses::startDetached(const QString& program, const QStringList& arguments) {
    started.append(QStringList{program} + arguments);
    // The start is noted even when it is refused, so a test sees failed attempts too.
    return !program.isEmpty() && !refuse && !failing.contains(program);
}

bool FakeProcesses::startDetachedWithPid(const QString& program, const QStringList& arguments,
                                         qint64* pid) {
    if (pid)
        *pid = 4242;
    if (onStart)
        onStart();
    return startDetached(program, arguments);
}

QStringList FakeProcesses::lines() const {
    QStringList list;
    for (const QStringList& s : started)
        list.append(s.join(QLatin1Char(' ')));
    return list;
}

void FakeProcesses::clear() {
    started.clear();
    refuse = false;
    failing.clear();
    running = true;
    onStart = nullptr;
}

bool FakePublisher::save(const QString& section, const QString& key, const QString& text) {
    writes.append({section, key, text});
    log.append(key + QLatin1Char('=') + text);
    // `log.size() - 1` is the number of the step just appended: with failAt 0 the first step
    // fails. It returns before the store is reached.
    if (log.size() - 1 == failAt)
        return false;
    return !toStore || Core::Store::save(section, key, text);
}

bool FakePublisher::saveAll(const QString& section, const Core::Store::KeyTexts& values) {
    QStringList step;
    for (const auto& [key, text] : values) {
        writes.append({section, key, text});
        step.append(key + QLatin1Char('=') + text);
    }
    // The whole group is one log entry and so one step number.
    log.append(step.join(QLatin1String("; ")));
    if (log.size() - 1 == failAt)
        return false;
    return !toStore || Core::Store::saveAll(section, values);
}

bool FakePublisher::sendKey(int keyCode, bool wait) {
    keys.append({keyCode, wait});
    // F1 is 112: F2 113, F5 116, F10 121.
    log.append(QStringLiteral("F%1").arg(keyCode - 111));
    // The key is noted even when this step fails.
    return log.size() - 1 != failAt && keyTaken;
}

QStringList FakePublisher::stepKeys() const {
    QStringList list;
    for (const QString& step : log) {
        QStringList keys;
        for (const QString& write : step.split(QLatin1String("; ")))
            keys.append(write.section(QLatin1Char('='), 0, 0));
        list.append(keys.join(QLatin1Char('+')));
    }
    return list;
}

void FakePublisher::clear() {
    writes.clear();
    keys.clear();
    log.clear();
    failAt = -1;
    toStore = false;
    keyTaken = true;
}

void quietOffscreenWarnings() {
    // Static so the captureless lambda, which must convert to a plain function pointer, can still
    // reach the handler it replaced.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // Lines with this prefix are dropped; all others go on to the handler that was
            // installed before.
            if (text.startsWith(QLatin1String("This plugin does not support")))
                return;
            if (previous)
                previous(type, context, text);
        });
}
