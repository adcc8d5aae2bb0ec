// Fakes of the clock's own seams: the open-file dialog and the tray icon's
// backend, beside the shared ones of fakes.h. Each installs itself for its
// lifetime.
#pragma once

#include "clock/csystrayicon.h"
#include "clock/filecommondialog.h"
#include "tests/support/fakes.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace Dialmere::Clock {

// An open-file dialog that answers with the next of `answers` and notes what
// it was asked.
class FakeFileDialog : public FileDialogBackend {
public:
    struct Asked {
        QString title, directory, filter;
        bool multiselect;
        bool executablesOnly;
    };

    QStringList getOpenFileNames(const QString& title, const QString& directory,
                                 const QString& qtFilter, bool multiselect,
                                 bool executablesOnly) override {
        asked.append({title, directory, qtFilter, multiselect, executablesOnly});
        return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }

    // Queues one answer: that file chosen, or a cancel for an empty path.
    void answer(const QString& path) {
        answers.append(path.isEmpty() ? QStringList() : QStringList{path});
    }
    void clear() {
        answers.clear();
        asked.clear();
    }

    QList<QStringList> answers; // the files of each answer, in order; then cancels
    QList<Asked> asked;

private:
    App::Seams::Scoped<FileDialogBackend> m_installed{*this};
};

// A tray backend that notes every request. With `refuse` the desktop refuses
// every request; with `noTray` there is no notification area: adds and
// modifications fail, taking an icon away still works.
class FakeTray : public TrayBackend {
public:
    struct Sent {
        Message message;
        quint32 uFlags;
        QString tip;
    };
    // lastError() after a refusal with `refuse`.
    static constexpr quint32 ErrorRefused = 1400;

    bool notify(Message message, const NotifyIconData& data) override {
        sent.append({message, data.uFlags, data.tipText()});
        return !refuse && (message == Delete || !noTray);
    }
    quint32 lastError() const override { return refuse ? ErrorRefused : noTray ? ErrorNoTray : 0; }
    bool trayAvailable() const override { return !noTray; }

    // The requests sent, in order.
    QList<Message> messages() const {
        QList<Message> list;
        for (const Sent& s : sent)
            list.append(s.message);
        return list;
    }

    QList<Sent> sent;
    bool refuse = false;
    bool noTray = false;
};

// Makes a FakeTray for every icon made without a backend (the clock window's
// own): `last` is the newest, and new ones start with `noTray`.
class FakeTrayMaker : public TrayBackendMaker {
public:
    TrayBackend* make() override {
        auto* tray = new FakeTray;
        tray->noTray = noTray;
        last = tray;
        return tray;
    }
    QPointer<FakeTray> last;
    bool noTray = false;

private:
    App::Seams::Scoped<TrayBackendMaker> m_installed{*this};
};

} // namespace Dialmere::Clock
