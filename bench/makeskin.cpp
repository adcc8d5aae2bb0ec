// Writes a skin of any size for the side-by-side measurement: a plate with
// the skins' magenta key around it and a caption window, drawn here. Both
// faces name the same file, as many skins do.
//   dm_makeskin FOLDER WIDTH HEIGHT   writes FOLDER/big.ini and FOLDER/big.png
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool okW = false, okH = false;
    const int w = args.size() == 4 ? args[2].toInt(&okW) : 0;
    const int h = args.size() == 4 ? args[3].toInt(&okH) : 0;
    if (!okW || !okH || w < 64 || h < 32 || w > 16384 || h > 16384) {
        std::fprintf(stderr, "usage: dm_makeskin FOLDER WIDTH HEIGHT (64x32 to 16384x16384)\n");
        return 2;
    }
    const QDir folder(args[1]);
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(40, 70, 110));
    g.setColorAt(1, QColor(150, 90, 40));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), h / 4.0, h / 4.0);
    p.setBrush(QColor(20, 20, 30));
    p.drawRect(QRect(w / 4, h / 3, w / 2, h / 3));
    p.end();
    if (!image.save(folder.filePath(QStringLiteral("big.png"))))
        return 1;
    QFile ini(folder.filePath(QStringLiteral("big.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&ini);
    out << "[skin]\nname=Big\nauthor=bench\n\n[background]\nimage=big.png\nhideimage=big."
           "png\nwidth="
        << w << "\nheight=" << h << "\n\n[clock]\noffset=" << w / 4 << ',' << h / 3
        << "\nwidth=" << w / 2 << "\nheight=" << h / 3
        << "\nbackcolor=-1\nfontfamily=DejaVu Sans Mono\nfontcolor=255,178,80\nfontsize=" << h / 8
        << "\nfontbold=1\nalign=2\n";
    return 0;
}
