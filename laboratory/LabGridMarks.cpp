/*
 * Draws small 12-pixel marks at the left of grid cells. TLabMarkDelegate asks its picture function
 * for a pixmap made from the cell's ValueRole data. LockedPicture and LimitMarkPicture are such
 * functions: they return a null pixmap for values that get no mark, and the cell is then painted
 * as text only.
 */
#include "LabGridMarks.h"

#include "db/GridModel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPicture = 12;
// Leaves room for the 12-pixel picture, which is drawn one pixel in from the cell's left edge.
constexpr int kTextIndent = 14;

QPixmap Blank()
{
    // Filled transparent because a new pixmap's contents are undefined.
    QPixmap pm(kPicture, kPicture);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

TLabMarkDelegate::TLabMarkDelegate(TMarkPicture picture, QObject* parent)
    : QStyledItemDelegate(parent), picture_(std::move(picture))
{
}

void TLabMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPixmap pm = picture_ ? picture_(index.data(zv::db::GridModel::ValueRole)) : QPixmap();
    if (pm.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text = option;
    text.rect.adjust(kTextIndent, 0, 0, 0);
    QStyledItemDelegate::paint(painter, text, index);
    const QRect r = option.rect;
    // The picture is centred vertically: in a 20-pixel row the 12-pixel picture is drawn 4 pixels
    // below the top.
    painter->drawPixmap(r.left() + 1, r.top() + (r.height() - pm.height()) / 2, pm);
}

QPixmap LockedPicture(const QVariant& status)
{
    if (status.toString().trimmed() != QLatin1String("3"))
        return {};
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
    p.setBrush(Qt::NoBrush);
    // The shackle is the upper half of an ellipse, with Qt's angles counted in sixteenths of a
    // degree; the two lines below are its legs.
    p.drawArc(QRectF(3, 0.5, 6, 7), 0, 180 * 16);
    p.drawLine(QPointF(3, 4), QPointF(3, 6));
    p.drawLine(QPointF(9, 4), QPointF(9, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0x96, 0x1e));
    p.drawRoundedRect(QRectF(1.5, 5.5, 9, 6), 1, 1);
    return pm;
}

QPixmap LimitMarkPicture(const QVariant& mark)
{
    const QString m = mark.toString().trimmed();
    if (m != QLatin1String("*") && m != QLatin1String("!"))
        return {};
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (m == QLatin1String("*")) {
        // Outside the acceptable values: a red star.
        QPainterPath star;
        // Ten points alternate between radius 6 and radius 2.5 around the centre (6, 6), starting
        // straight up and stepping 36 degrees; y is subtracted because the pixmap's y axis points
        // down.
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 ? 2.5 : 6.0;
            const double angle = M_PI / 2 + i * M_PI / 5;
            const QPointF pt(6 + radius * std::cos(angle), 6 - radius * std::sin(angle));
            // The first point starts the path.
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd3, 0x2f, 0x2f));
        p.drawPath(star);
    } else {
        // Outside the normal values: a yellow warning sign.
        QPainterPath sign;
        sign.moveTo(6, 0.5);
        sign.lineTo(11.5, 11.5);
        sign.lineTo(0.5, 11.5);
        sign.closeSubpath();
        p.setPen(QPen(QColor(0x8a, 0x6d, 0x00), 1));
        p.setBrush(QColor(0xf9, 0xc8, 0x2b));
        p.drawPath(sign);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(6, 4), QPointF(6, 8));
        p.drawPoint(QPointF(6, 10));
    }
    return pm;
}
