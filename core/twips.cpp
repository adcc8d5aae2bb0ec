/*
 * Converts places given in twips to pixels of the primary screen by dividing by 1440 over the
 * screen's logical DPI. With no screen, 96 DPI is assumed, and a DPI that is not positive gives 15
 * twips per pixel.
 */
#include "core/twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace Dialmere::Core {

namespace {
double factor(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = !screen      ? 96.0
                       : horizontal ? screen->logicalDotsPerInchX()
                                    : screen->logicalDotsPerInchY();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}
} // namespace

double twipsPerPixelX() {
    return factor(true);
}
double twipsPerPixelY() {
    return factor(false);
}

QRect twipsRect(int left, int top, int width, int height) {
    const double fx = twipsPerPixelX();
    const double fy = twipsPerPixelY();
    // At 96 DPI, 1440 twips become 1440 / 15 = 96 pixels.
    return QRect(qRound(left / fx), qRound(top / fy), qRound(width / fx), qRound(height / fy));
}

} // namespace Dialmere::Core
