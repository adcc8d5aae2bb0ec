#include "clock/clockaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace Dialmere::Clock {

namespace ClockAccessible {

namespace {

const char* const kCaptionMark = "dialmereCaption";
const char* const kWindowMark = "dialmereWindow";

// The caption as static text whose name is what it shows at this moment.
class CaptionInterface : public QAccessibleWidget {
public:
    explicit CaptionInterface(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->property("text").toString();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (object->property(kCaptionMark).toBool())
        return new CaptionInterface(widget);
    // A plain top-level widget would be a "filler" to the desktop's bridge.
    if (object->property(kWindowMark).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void installFor(QWidget* window, QWidget* caption) {
    installFactory();
    window->setProperty(kWindowMark, true);
    window->setAccessibleName(QStringLiteral("Dialmere"));
    caption->setProperty(kCaptionMark, true);
    // A label announces each new text only while it has no name of its own;
    // the name it reports is the interface's above.
    caption->setAccessibleName(QStringLiteral("time"));
}

void announce(QWidget* window, QWidget* caption, const QString& description) {
    if (window->accessibleDescription() != description)
        window->setAccessibleDescription(description);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(caption, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace ClockAccessible

} // namespace Dialmere::Clock
