// What a person sees of a dialog laid out by hand: every control lies inside
// the window or frame that holds it, no two overlap, and every caption fits
// its control in the font it is drawn with. Catches a control moved or sized
// wrong, and a text grown (or a font changed) past its room, without
// restating the numbers the layout is made of.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

namespace LayoutCheck {

// The text as drawn: an "&" marks the next letter as the shortcut.
inline QString shown(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

inline QString describe(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The room a control's caption needs: its text's width, and the height of a
// line (of every line, for a label that wraps); empty for none.
inline QSize needed(const QWidget* w) {
    const QFontMetrics fm(w->font());
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return {};
        const int margins = 2 * (label->margin() + label->frameWidth());
        if (label->wordWrap())
            return {0, label->heightForWidth(label->width()) - margins};
        const QString text = label->buddy() ? shown(label->text()) : label->text();
        const QStringList lines = text.split(QLatin1Char('\n'));
        int width = 0;
        for (const QString& line : lines)
            width = qMax(width, fm.horizontalAdvance(line));
        const int height = fm.height() + fm.lineSpacing() * int(lines.size() - 1);
        return {width + margins, height + margins};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        int width = fm.horizontalAdvance(shown(button->text()));
        const QStyle* style = button->style();
        if (qobject_cast<const QCheckBox*>(w))
            width += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                     style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        else if (qobject_cast<const QRadioButton*>(w))
            width += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                     style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        else
            width += 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        return {width, fm.height()};
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        if (box->title().isEmpty())
            return {};
        return {fm.horizontalAdvance(shown(box->title())), fm.height()};
    }
    return {};
}

// The controls `parent` holds itself: its named, shown children (a
// control's own parts, such as a combo box's editor, are no controls).
inline QList<QWidget*> controlsOf(const QWidget* parent) {
    QList<QWidget*> out;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isWindow() && !w->isHidden() && !w->objectName().isEmpty() &&
            !w->objectName().startsWith(QLatin1String("qt_")))
            out << w;
    }
    return out;
}

// The faults in the layout of `window` and of the frames in it, one line
// each; empty when there are none.
inline QStringList faults(const QWidget* window) {
    QStringList out;
    QList<const QWidget*> parents{window};
    for (int i = 0; i < parents.size(); ++i) {
        const QWidget* parent = parents.at(i);
        const QList<QWidget*> controls = controlsOf(parent);
        for (int a = 0; a < controls.size(); ++a) {
            const QWidget* w = controls.at(a);
            if (qobject_cast<const QGroupBox*>(w))
                parents << w;
            if (!parent->rect().contains(w->geometry()))
                out << QStringLiteral("%1 reaches out of %2").arg(describe(w), describe(parent));
            for (int b = a + 1; b < controls.size(); ++b) {
                if (w->geometry().intersects(controls.at(b)->geometry()))
                    out << QStringLiteral("%1 overlaps %2")
                               .arg(describe(w), describe(controls.at(b)));
            }
            const QSize need = needed(w);
            if (need.width() > w->width() || need.height() > w->height())
                out << QStringLiteral("the text of %1 needs %2 x %3 pixels, it has %4 x %5")
                           .arg(describe(w))
                           .arg(need.width())
                           .arg(need.height())
                           .arg(w->width())
                           .arg(w->height());
        }
    }
    // Every button and check box is reached from the keyboard by its access
    // key (Alt and the letter after "&"), and no letter leads to two.
    QHash<QChar, const QWidget*> keys;
    for (const QWidget* parent : parents) {
        for (const QWidget* w : controlsOf(parent)) {
            const auto* button = qobject_cast<const QAbstractButton*>(w);
            if (!button || button->text().isEmpty())
                continue;
            const QString text = QString(button->text()).replace(QLatin1String("&&"), QString());
            const qsizetype amp = text.indexOf(u'&');
            if (amp < 0 || amp + 1 >= text.size()) {
                out << QStringLiteral("%1 has no access key").arg(describe(w));
                continue;
            }
            const QChar key = text.at(amp + 1).toLower();
            if (const QWidget* other = keys.value(key))
                out << QStringLiteral("%1 has the access key of %2")
                           .arg(describe(w), describe(other));
            else
                keys.insert(key, w);
        }
    }
    return out;
}

} // namespace LayoutCheck
