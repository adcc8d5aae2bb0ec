// What a window asks of the window manager, step by step: each row is a
// story of what the program wants and what the X server tells, with the
// requests each step must give (and nothing else).
#include "desktop/windowstate.h"

#include <QtTest>

using namespace Dialmere::Desktop;
using M = WindowStateMachine;

namespace {

M::Requests step(M& m, const QString& event) {
    using S = M::WmState;
    if (event == "show")
        return m.show();
    if (event == "hide")
        return m.hide();
    if (event == "above")
        return m.setAbove(true);
    if (event == "notabove")
        return m.setAbove(false);
    if (event == "activate")
        return m.activate();
    if (event == "qthide")
        return m.hiddenByOthers();
    if (event == "map")
        return m.mapNotify();
    if (event == "unmap")
        return m.unmapNotify();
    if (event == "normal")
        return m.wmStateChanged(S::Normal);
    if (event == "iconic")
        return m.wmStateChanged(S::Iconic);
    if (event == "withdrawn")
        return m.wmStateChanged(S::Withdrawn);
    if (event == "none")
        return m.wmStateChanged(S::None);
    if (event == "netabove")
        return m.aboveChanged(true);
    if (event == "replaced") {
        m.nativeWindowReplaced();
        return {};
    }
    qFatal("unknown event %s", qPrintable(event));
}

QString names(const M::Requests& requests) {
    QStringList out;
    for (const M::Request r : requests) {
        switch (r) {
        case M::Request::WriteHints:
            out << "hints";
            break;
        case M::Request::Map:
            out << "map";
            break;
        case M::Request::Unmap:
            out << "unmap";
            break;
        case M::Request::SendAbove:
            out << "above";
            break;
        case M::Request::SendNotAbove:
            out << "notabove";
            break;
        case M::Request::SendActivate:
            out << "activate";
            break;
        }
    }
    return out.join('+');
}

} // namespace

class TestWindowState : public QObject {
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
};

void TestWindowState::transitions_data() {
    QTest::addColumn<bool>("manager");
    // "event=requests" steps, in order; an empty right side asks nothing.
    QTest::addColumn<QString>("story");
    QTest::addColumn<bool>("shownAtEnd");

    // A manager takes a window: it reparents it, sets WM_STATE and maps it
    // (in either order of the last two).
    QTest::newRow("first showing") << true << "show=hints+map normal= map=" << true;
    QTest::newRow("mapped before WM_STATE") << true << "show=hints+map map= normal=" << true;
    QTest::newRow("a second show while mapping asks nothing")
        << true << "show=hints+map show= normal= map=" << true;
    // "Above" goes as a request once the manager has the window, never in
    // the property written before the map (icewm would keep it for good).
    QTest::newRow("above asked before the showing")
        << true << "above= show=hints+map normal= map=above" << true;
    QTest::newRow("above off and on while shown")
        << true << "show=hints+map normal= map= above=above above= notabove=notabove" << true;
    QTest::newRow("above asked while mapping waits")
        << true << "show=hints+map above= map= normal=above" << true;
    QTest::newRow("above while hidden goes with the next showing")
        << true
        << "show=hints+map normal= map= hide=unmap unmap= none= above= show=hints+map normal= "
           "map=above"
        << true;
    // Activation waits for the mapped, managed window.
    QTest::newRow("activate before the manager took it")
        << true << "show=hints+map activate= normal= map=activate" << true;
    QTest::newRow("activate while shown")
        << true << "show=hints+map normal= map= activate=activate" << true;
    QTest::newRow("activate then hide forgets it")
        << true << "activate= hide= show=hints+map normal= map=" << true;
    QTest::newRow("above and activation together")
        << true << "above= activate= show=hints+map map= normal=above+activate" << true;
    // Hidden and shown again: the map waits until the manager has let go.
    QTest::newRow("hide and show at once")
        << true
        << "show=hints+map normal= map= hide=unmap show= unmap= withdrawn=hints+map normal= map="
        << true;
    QTest::newRow("manager deletes WM_STATE")
        << true << "show=hints+map normal= map= hide=unmap show= unmap= none=hints+map map= normal="
        << true;
    // Hidden before the manager took it: hidden once it has (else the
    // manager takes it, drops it, and Qt thinks it shown).
    QTest::newRow("hide while mapping")
        << true << "show=hints+map hide= normal= map=unmap unmap= withdrawn=" << false;
    QTest::newRow("hide and show again while mapping")
        << true << "show=hints+map hide= show= normal= map=" << true;
    QTest::newRow("reload before the first map was taken")
        << true
        << "show=hints+map hide= show= hide= normal= map=unmap show= unmap= none=hints+map "
           "normal= map="
        << true;
    // The manager let go of a window nobody hid: shown again, once.
    QTest::newRow("dropped by the manager")
        << true << "show=hints+map normal= map= unmap= none=unmap+hints+map normal= map=" << true;
    QTest::newRow("dropped twice is not fought")
        << true
        << "show=hints+map normal= map= unmap= none=unmap+hints+map normal= map= unmap= none="
        << false;
    QTest::newRow("hidden by Qt itself is not shown again")
        << true << "show=hints+map normal= map= qthide= unmap= withdrawn= show=hints+map" << false;
    // Iconified by the manager: still its window.
    QTest::newRow("iconified and back")
        << true
        << "show=hints+map normal= map= unmap= iconic= activate= map=activate normal=" << true;
    QTest::newRow("shown by another call is adopted")
        << true << "map= normal= activate=activate" << true;
    QTest::newRow("native window made anew")
        << true
        << "show=hints+map normal= map= hide=unmap replaced= show=hints+map normal= map=" << true;
    QTest::newRow("the manager's own above is noted, not fought")
        << true << "show=hints+map normal= map= netabove= above=above" << true;
    // Without a manager a map is taken at once and nothing is asked of one.
    QTest::newRow("no manager")
        << false
        << "above= show=hints+map map= activate=activate hide=unmap unmap= show=hints+map map="
        << true;
    QTest::newRow("no manager, hide before the map")
        << false << "show=hints+map hide= map=unmap unmap= show=hints+map" << false;
}

void TestWindowState::transitions() {
    QFETCH(bool, manager);
    QFETCH(QString, story);
    QFETCH(bool, shownAtEnd);
    M m(manager);
    int n = 0;
    for (const QString& s : story.split(' ', Qt::SkipEmptyParts)) {
        const QString event = s.section('=', 0, 0);
        const QString expected = s.section('=', 1);
        const QString got = names(step(m, event));
        if (got != expected)
            QFAIL(qPrintable(QString("step %1 (%2): asked \"%3\", expected \"%4\"")
                                 .arg(n)
                                 .arg(event, got, expected)));
        ++n;
    }
    QCOMPARE(m.shownNow(), shownAtEnd);
}

QTEST_GUILESS_MAIN(TestWindowState)
#include "tst_windowstate.moc"
