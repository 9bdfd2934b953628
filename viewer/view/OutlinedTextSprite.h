#pragma once
// A line of text outlined for reading on any image: black at the four
// one-pixel offsets, white in place. The outlined text is rendered once into
// a transparent image and kept until the text or the font changes, so
// redrawing a tile blends a ready image instead of laying out glyphs five
// times.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace quadrel {

class OutlinedTextSprite {
public:
    // Draws text with the top-left corner of its (unoutlined) cell at (x, top).
    void Draw(QPainter& painter, int x, int top, const QString& text, const QFont& font);
    // Advance width of text in font (the outline adds one pixel each side).
    [[nodiscard]] int TextWidth(const QString& text, const QFont& font);

private:
    void Render(const QString& text, const QFont& font);

    QString text_;
    QFont font_;
    bool rendered_ = false;
    int width_ = 0;
    QImage sprite_;
};

}  // namespace quadrel
