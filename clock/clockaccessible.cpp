/*
 * Gives the clock's window the Window role for assistive technology and sends the minute's
 * announcement. installFor must run before the window is first asked for: it installs the factory
 * once and sets the property mark the factory looks for. Unmarked objects get null, which leaves
 * them to Qt's own interfaces.
 */
#include "clock/clockaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace Dialmere::Clock {

namespace ClockAccessible {

namespace {

const char* const kWindowMark = "dialmereWindow";

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // A plain top-level widget would be a "filler" to the desktop's bridge.
    if (object->property(kWindowMark).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

void installFactory() {
    // The static's initializer runs only once per process, so repeated installFor calls never add
    // a second factory.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void installFor(QWidget* window) {
    installFactory();
    window->setProperty(kWindowMark, true);
    window->setAccessibleName(QStringLiteral("Dialmere"));
}

void announce(QWidget* window, QWidget* caption, const QString& description) {
    if (window->accessibleDescription() != description)
        window->setAccessibleDescription(description);
    // Without an active client the event would reach no one, so it is skipped.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(caption, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace ClockAccessible

} // namespace Dialmere::Clock
