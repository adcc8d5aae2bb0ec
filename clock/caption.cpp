#include "clock/caption.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>

namespace Dialmere::Clock {

namespace {

// A screen reader reads the time shown as the caption's name, and the
// tooltip (the date) as its description.
class CaptionAccessible : public QAccessibleWidget {
public:
    explicit CaptionAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const Caption*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleCaption(const QString& key, QObject* object) {
    if (key == QLatin1String(Caption::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new CaptionAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// One line laid out as QPainter::drawText lays it out.
struct Line {
    QList<QGlyphRun> runs;
    qreal width = 0;
};
Line layOut(const QString& text, const QFont& font, const QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    return {layout.glyphRuns(), line.horizontalAdvance()};
}

// Where QPainter puts a pen position: in 1/64 pixel, cut towards zero.
qreal fixedPoint(qreal x) {
    return std::trunc(x * 64) / 64;
}

} // namespace

Caption::Caption(QWidget* parent) : QWidget(parent) {
    static const bool factory = [] {
        QAccessible::installFactory(accessibleCaption);
        return true;
    }();
    Q_UNUSED(factory);
    // Every pixel is painted here, so Qt paints nothing of the window under
    // the caption when it changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Caption::~Caption() = default;

void Caption::setBackdrop(Backdrop backdrop) {
    m_backdrop = std::move(backdrop);
    update();
}

void Caption::setAlignment(Qt::Alignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_placed = place();
    update();
}

void Caption::setText(const QString& text) {
    if (text == m_text)
        return;
    const QString before = m_text;
    const bool wasPlaced = m_placed;
    std::vector<qreal> beforeX;
    beforeX.swap(m_x);
    m_text = text;
    m_placed = place();
    // The new name is not announced here: a screen reader that followed every
    // second would never be quiet. The clock announces it at its minute check.
    if (!isVisible())
        return; // shown again, it is painted whole
    if (!wasPlaced || !m_placed) {
        update();
        return;
    }
    // The columns of the characters that changed or moved, old and new.
    QRect dirty;
    const qsizetype n = qMax(before.size(), m_text.size());
    for (qsizetype i = 0; i < n; ++i) {
        const bool inBefore = i < before.size();
        const bool inNow = i < m_text.size();
        if (inBefore && inNow && before.at(i) == m_text.at(i) && beforeX[i] == m_x[i])
            continue;
        if (inBefore)
            dirty |= box(before.at(i), beforeX[i]);
        if (inNow)
            dirty |= box(m_text.at(i), m_x[i]);
    }
    if (!dirty.isEmpty())
        update(dirty);
}

QSize Caption::sizeHint() const {
    // As QLabel measures its text: one line from the left of a wide box,
    // rounded out to whole pixels.
    if (!m_placed) {
        const int flags = m_text.isRightToLeft() ? Qt::TextForceRightToLeft : 0;
        return fontMetrics().boundingRect(0, 0, 2000, 2000, flags, m_text).size();
    }
    const QFontMetricsF fm(font());
    return {int(std::ceil(m_width)), int(std::ceil(fm.ascent() + fm.descent()))};
}

void Caption::paintFace(QPainter& painter, const QRect& rect, const QImage& face, bool translucent,
                        const QBrush& window) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    if (translucent) {
        // A translucent window starts from nothing and fills only where it
        // has no face.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (face.isNull())
            painter.fillRect(rect, window);
    } else {
        painter.fillRect(rect, window);
    }
    painter.drawImage(0, 0, face);
    painter.restore();
}

void Caption::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (m_backdrop) {
        painter.save();
        painter.translate(-pos());
        m_backdrop(painter, area.translated(pos()));
        painter.restore();
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (autoFillBackground())
        painter.fillRect(area, palette().brush(backgroundRole()));
    if (!m_placed) {
        const Qt::LayoutDirection direction =
            m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags =
            int(QStyle::visualAlignment(direction, m_alignment)) |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style()->drawItemText(&painter, rect(), flags, palette(), isEnabled(), m_text,
                              foregroundRole());
        return;
    }
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    // In the line's order, so that where two characters share a pixel it
    // blends as in a whole line.
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (box(c, m_x[i]).intersects(area))
            painter.drawStaticText(QPointF(m_x[i], m_top), glyph(c).text);
    }
}

void Caption::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        forgetFont();
        m_placed = place();
        update();
    }
    QWidget::changeEvent(event);
}

void Caption::resizeEvent(QResizeEvent* event) {
    m_placed = place();
    QWidget::resizeEvent(event);
}

void Caption::forgetFont() {
    m_glyphs.clear();
    m_pairs.clear();
    m_alphabet.clear();
    m_ascent = -1;
}

void Caption::measureFont() {
    if (m_ascent >= 0)
        return;
    const QFontMetricsF fm(font(), this);
    m_ascent = fm.ascent();
    m_leading = qMax<qreal>(0, fm.leading());
}

const Caption::Glyph& Caption::glyph(QChar c) {
    auto it = m_glyphs.constFind(c.unicode());
    if (it != m_glyphs.cend())
        return *it;
    Glyph g;
    const QString text(c);
    const QFontMetricsF fm(font(), this);
    const char16_t u = c.unicode();
    // Latin and common signs from the caption's own font; anything else
    // (another script, a mark, a control, a fallback font) goes whole.
    const bool simple = u >= 0x20 && u < 0x300 && u != 0x7f && !(u >= 0x80 && u < 0xa0) &&
                        u != 0xad && fm.inFont(c);
    const Line line = layOut(text, font(), this);
    g.advance = line.width;
    g.ink = fm.boundingRect(c);
    g.alone = simple && line.runs.size() == 1 && line.runs.first().glyphIndexes().size() == 1;
    if (g.alone)
        g.index = line.runs.first().glyphIndexes().first();
    g.text = QStaticText(text);
    g.text.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    g.text.setTextOption(option);
    g.text.prepare(QTransform(), font());
    return *m_glyphs.insert(u, g);
}

void Caption::learnPairs(const QString& more) {
    QString alphabet = m_alphabet.isEmpty() ? QStringLiteral("0123456789: ") : m_alphabet;
    for (QChar c : more)
        if (!alphabet.contains(c) && glyph(c).alone)
            alphabet += c;
    if (alphabet == m_alphabet)
        return;
    m_alphabet = alphabet;
    // Each ordered pair once: the Lyndon words of length one and two in
    // order ("0", "01", "02", ..., "1", "12", ...), and the first character
    // again to close the cycle.
    QString line;
    for (qsizetype i = 0; i < alphabet.size(); ++i) {
        line += alphabet.at(i);
        for (qsizetype j = i + 1; j < alphabet.size(); ++j) {
            line += alphabet.at(i);
            line += alphabet.at(j);
        }
    }
    line += alphabet.at(0);
    const Line laid = layOut(line, font(), this);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    for (const QGlyphRun& run : laid.runs) {
        glyphs += run.glyphIndexes();
        positions += run.positions();
    }
    if (glyphs.size() != line.size())
        return; // something joined or split: pairs are judged one by one
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const Glyph& a = glyph(line.at(i));
        const Glyph& b = glyph(line.at(i + 1));
        const bool plain = a.alone && b.alone && glyphs[i] == a.index && glyphs[i + 1] == b.index &&
                           positions[i + 1].x() - positions[i].x() == a.advance;
        const quint32 key = (quint32(line.at(i).unicode()) << 16) | line.at(i + 1).unicode();
        // A pair that is plain in one place and not in another is not plain.
        auto it = m_pairs.find(key);
        if (it == m_pairs.end())
            m_pairs.insert(key, plain);
        else
            *it = *it && plain;
    }
}

bool Caption::plainPair(QChar a, QChar b) {
    const quint32 key = (quint32(a.unicode()) << 16) | b.unicode();
    auto it = m_pairs.constFind(key);
    if (it != m_pairs.cend())
        return *it;
    learnPairs(m_text);
    it = m_pairs.constFind(key);
    if (it != m_pairs.cend())
        return *it;
    // The pair laid out together must be the two characters' own glyphs at
    // their own advances: no kerning, ligature or other substitution.
    const Line pair = layOut(QString(a) + b, font(), this);
    const Line first = layOut(QString(a), font(), this);
    const Line second = layOut(QString(b), font(), this);
    bool plain = pair.runs.size() == 1 && first.runs.size() == 1 && second.runs.size() == 1;
    if (plain) {
        const QGlyphRun& run = pair.runs.first();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        plain = glyphs.size() == 2 && glyphs[0] == first.runs.first().glyphIndexes().value(0) &&
                glyphs[1] == second.runs.first().glyphIndexes().value(0) &&
                at[1].x() - at[0].x() == first.width && pair.width == first.width + second.width;
    }
    m_pairs.insert(key, plain);
    return plain;
}

bool Caption::place() {
    m_x.clear();
    m_width = 0;
    const qsizetype n = m_text.size();
    // QPainter leaves trailing spaces out of an aligned line's width.
    if (n == 0 || m_text.back().isSpace())
        return false;
    m_x.reserve(size_t(n));
    qreal x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Glyph& g = glyph(m_text.at(i));
        if (!g.alone || (i > 0 && !plainPair(m_text.at(i - 1), m_text.at(i)))) {
            m_x.clear();
            return false;
        }
        m_x.push_back(x);
        x += g.advance;
    }
    m_width = x;
    // As QPainter::drawText aligns one line in the caption's rectangle.
    qreal left = 0;
    if (m_alignment & Qt::AlignRight)
        left = width() - m_width;
    else if (m_alignment & Qt::AlignHCenter)
        left = (width() - m_width) / 2;
    left = fixedPoint(left);
    for (qreal& at : m_x)
        at += left;
    // A prepared text counts a positive leading into its line; a line drawn
    // whole does not.
    measureFont();
    m_top = -m_leading;
    return true;
}

QRect Caption::box(QChar c, qreal x) {
    const Glyph& g = glyph(c);
    measureFont();
    const qreal baseline = m_ascent;
    // Two pixels more on each side: antialiasing and hinting reach past the
    // outline, and a fractional scale rounds the edges outwards.
    const qreal left = qMin(x, x + g.ink.left()) - 2;
    const qreal right = qMax(x + g.advance, x + g.ink.right()) + 2;
    const qreal top = baseline + qMin<qreal>(0, g.ink.top()) - 2;
    const qreal bottom = baseline + qMax<qreal>(0, g.ink.bottom()) + 2;
    return QRectF(QPointF(left, top), QPointF(right, bottom)).toAlignedRect() & rect();
}

} // namespace Dialmere::Clock
