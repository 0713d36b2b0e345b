/*
 * Draws the two message box pictures as vector shapes, so no image file is needed. Each public
 * function passes its drawing steps to Picture, which prepares the pixmap and painter, runs the
 * steps once and returns the result.
 */
#include "box_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace tessaro::ui {
namespace {

// The size of a message box's icon, in logical pixels.
constexpr int PictureSize = 32;

// A transparent picture sharp on the densest screen, with a painter whose
// unit is one thirty-second of its side.
template <class Draw> QPixmap Picture(Draw&& draw) {
  // The pixmap has more pixels than units on a dense screen: at a ratio of 2 it is 64 pixels wide,
  // while the painter still counts 32.
  const qreal ratio = qGuiApp->devicePixelRatio();
  QPixmap pixmap(QSize(PictureSize, PictureSize) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  draw(painter);
  return pixmap;
}

} // namespace

QPixmap QuestionMarkPicture() {
  return Picture([](QPainter& painter) {
    painter.setBrush(QColor(0x1e, 0x6f, 0xb8));
    painter.drawEllipse(QRectF(1, 1, 30, 30));
    QPen pen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(11.5, 12.5);
    hook.cubicTo(11.5, 6.5, 20.5, 6.5, 20.5, 12);
    hook.cubicTo(20.5, 15.5, 16, 16, 16, 19.5);
    painter.drawPath(hook);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(16, 24.5), 2.1, 2.1);
  });
}

QPixmap ExclamationMarkPicture() {
  return Picture([](QPainter& painter) {
    QPainterPath triangle;
    triangle.moveTo(16, 2.5);
    triangle.lineTo(30.5, 28.5);
    triangle.lineTo(1.5, 28.5);
    triangle.closeSubpath();
    // The outline has the fill's colour and rounds the corners. Half its 2.5 width lies outside
    // the path, so the triangle spans 0.25 to 31.75 across and stays inside the picture.
    painter.setPen(QPen(QColor(0xf2, 0xb1, 0x2f), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xf2, 0xb1, 0x2f));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x1f, 0x1f));
    painter.drawRoundedRect(QRectF(14.3, 10, 3.4, 11), 1.7, 1.7);
    painter.drawEllipse(QPointF(16, 24.5), 2, 2);
  });
}

} // namespace tessaro::ui
