// The bare Qt window the clock is measured against: a frameless window cut to
// a shape, a label for the caption and a 1000 ms timer, nothing else. What it
// costs is what Qt costs; the rest of a clock's figures are the clock's own.
#include <QApplication>
#include <QLabel>
#include <QRegion>
#include <QTime>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("dm_anchor"));
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window.resize(212, 52);
    // A rounded plate, as a clock skin's outline would be.
    QRegion shape(0, 0, 212, 52, QRegion::Ellipse);
    shape += QRegion(26, 0, 160, 52);
    window.setMask(shape);
    QLabel caption(&window);
    caption.setGeometry(60, 12, 138, 28);
    const auto show = [&caption] {
        caption.setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    };
    show();
    QTimer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, &caption, show);
    timer.start();
    window.show();
    return app.exec();
}
