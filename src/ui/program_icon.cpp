/*
 * Draws the program's icon at six sizes on one grid of 16 units a side, so that each size is
 * painted afresh in the same proportions instead of being scaled from a single picture.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace tessaro::ui {

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // One unit is 1 pixel at size 16, 3 at 48 and 16 at 256.
    const qreal unit = size / 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1e, 0x6f, 0xb8));
    painter.drawRoundedRect(QRectF(unit, 2 * unit, 14 * unit, 9 * unit), unit, unit);
    painter.setBrush(QColor(0x1f, 0x1f, 0x1f));
    painter.drawRect(QRectF(2 * unit, 3 * unit, 12 * unit, 7 * unit));
    painter.setBrush(QColor(0x1e, 0x6f, 0xb8));
    painter.drawRect(QRectF(7 * unit, 11 * unit, 2 * unit, 2 * unit));
    painter.drawRoundedRect(QRectF(4 * unit, 13 * unit, 8 * unit, 1.5 * unit), unit / 2, unit / 2);
    painter.setPen(QPen(QColor(0x3a, 0x8e, 0xe6), unit));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: each arc starts at 45 degrees and spans 90,
    // so it is centred on straight up. Both share the centre 8,8.
    painter.drawArc(QRectF(5 * unit, 5 * unit, 6 * unit, 6 * unit), 45 * 16, 90 * 16);
    painter.drawArc(QRectF(6.5 * unit, 6.5 * unit, 3 * unit, 3 * unit), 45 * 16, 90 * 16);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

} // namespace tessaro::ui
