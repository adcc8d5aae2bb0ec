// The clock's time caption (lblClock): one line of plain text on the skin's
// face, with the pixels a QLabel gives the same text, font, colours and
// alignment, but cheap once a second. It is opaque and paints its own patch of
// the face (the window hands it a backdrop painter), so a new second repaints
// neither the window nor the whole caption: only the columns of the
// characters that changed, each drawn from a text prepared once per character.
// A text that cannot be drawn a character at a time with the same pixels (a
// pair the font kerns or joins, a character from another font, right-to-left
// or complex script, trailing spaces) is drawn whole, as a QLabel would.
#pragma once

#include <QHash>
#include <QStaticText>
#include <QWidget>
#include <functional>
#include <vector>

namespace Dialmere::Clock {

class Caption : public QWidget {
    Q_OBJECT
public:
    // Paints what lies under the caption: `rect` is in the parent's
    // coordinates, and so is the painter.
    using Backdrop = std::function<void(QPainter& painter, const QRect& rect)>;

    explicit Caption(QWidget* parent = nullptr);
    ~Caption() override;

    QString text() const { return m_text; }
    // Repaints only what differs from the text shown before.
    void setText(const QString& text);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    void setBackdrop(Backdrop backdrop);
    // QLabel's size hint for the same text and font.
    QSize sizeHint() const override;
    // Whether the text shown now is drawn a character at a time.
    bool drawnByCharacter() const { return m_placed; }

    // What a frameless window with `face` at its origin shows under a child:
    // the window colour where it fills itself, the face over it.
    static void paintFace(QPainter& painter, const QRect& rect, const QImage& face,
                          bool translucent, const QBrush& window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Glyph {
        QStaticText text;
        qreal advance = 0;
        QRectF ink;         // from the pen position on the baseline
        quint32 index = 0;  // the font's glyph
        bool alone = false; // drawn alone with the pixels of a whole line
    };
    const Glyph& glyph(QChar c);
    bool plainPair(QChar a, QChar b);
    // Judges every pair of the digits and of `more` at once, from one line
    // that holds each pair (a de Bruijn sequence of the characters).
    void learnPairs(const QString& more);
    // Places each character of the text; false when it is drawn whole.
    bool place();
    // The pixels character `i` at `x` can touch.
    QRect box(QChar c, qreal x);
    void forgetFont();
    // The font's ascent and positive leading, asked once per font.
    void measureFont();

    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    Backdrop m_backdrop;
    bool m_placed = false;
    std::vector<qreal> m_x; // pen position of each character
    qreal m_width = 0;      // the line's advance
    qreal m_top = 0;        // where each character's text is drawn from
    qreal m_ascent = -1;    // below zero: not measured for this font
    qreal m_leading = 0;
    QHash<char16_t, Glyph> m_glyphs;
    QHash<quint32, bool> m_pairs;
    QString m_alphabet; // the characters learnPairs has judged
};

} // namespace Dialmere::Clock
