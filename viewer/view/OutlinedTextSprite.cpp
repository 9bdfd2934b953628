/*
 * Caches one outlined line of text as an image. Drawing and measuring both go through Render
 * first, so measuring a text and then drawing it in the same font renders it once.
 */
#include "viewer/view/OutlinedTextSprite.h"

#include <QFontMetrics>

namespace quadrel {

void OutlinedTextSprite::Render(const QString& text, const QFont& font)
{
    // Without the flag, an empty text in the default font would match the initial members and
    // count as rendered.
    if (rendered_ && text == text_ && font == font_) {
        return;
    }
    text_ = text;
    font_ = font;
    rendered_ = true;
    const QFontMetrics metrics(font);
    width_ = metrics.horizontalAdvance(text);
    sprite_ = QImage(width_ + 2, metrics.height() + 2, QImage::Format_ARGB32_Premultiplied);
    sprite_.fill(Qt::transparent);
    QPainter painter(&sprite_);
    painter.setFont(font);
    // The extra pixel leaves a row at the top for the upper outline copy.
    const int baseline = 1 + metrics.ascent();
    painter.setPen(Qt::black);
    painter.drawText(0, baseline, text);
    painter.drawText(2, baseline, text);
    painter.drawText(1, baseline - 1, text);
    painter.drawText(1, baseline + 1, text);
    // White comes last so that it covers the black copies where they overlap it.
    painter.setPen(Qt::white);
    painter.drawText(1, baseline, text);
}

void OutlinedTextSprite::Draw(QPainter& painter, int x, int top, const QString& text,
                              const QFont& font)
{
    Render(text, font);
    // The sprite starts one pixel up and left, which puts the white text itself at the requested
    // corner.
    painter.drawImage(x - 1, top - 1, sprite_);
}

int OutlinedTextSprite::TextWidth(const QString& text, const QFont& font)
{
    Render(text, font);
    return width_;
}

}  // namespace quadrel
