#include "VxWWW.h"

#include "sys/Shell.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>

TVxWWW::TVxWWW(QWidget* parent) : QLabel(parent)
{
    QFont f = font();
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    setFont(f);
    // The link colour for a link that can be clicked, on a window's
    // background or a panel's white one; a disabled link keeps the greyed
    // text of any disabled label.
    setPalette(LinkPalette(palette(), QColor(0, 0, 128)));
    setCursor(Qt::PointingHandCursor);
    // The address is shown as written, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("www.vorlix.no"));
    setAdress(QStringLiteral("www.vorlix.no"));
}

QPalette TVxWWW::LinkPalette(QPalette palette, const QColor& colour)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) palette.setColor(group, role, colour);
    return palette;
}

void TVxWWW::setAdress(const QString& adress)
{
    adress_ = adress;
    setToolTip(adress);
}

QUrl TVxWWW::targetFor(const QString& adress)
{
    const QString a = adress.trimmed();
    if (a.isEmpty()) return {};
    if (a.contains(QLatin1Char('@'))) {
        if (a.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) return QUrl(a);
        return QUrl(QStringLiteral("mailto:") + a);
    }
    const QUrl url = QUrl::fromUserInput(a);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return url;
    if (url.isLocalFile()) {
        // A document is opened with its program; a program is never started
        // from an address held in the data.
        const QFileInfo file(url.toLocalFile());
        if (file.isFile() && !file.isExecutable()) return url;
        if (file.isDir()) return url;
    }
    return {};
}

void TVxWWW::click()
{
    emit OnClick();
    const QUrl url = targetFor(adress_);
    if (url.isValid() && !url.isEmpty()) zv::sys::Shell::current().open(url);
}

void TVxWWW::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QLabel::changeEvent(event);
}

void TVxWWW::enterEvent(QEnterEvent* event)
{
    if (!hovering_ && isEnabled()) {
        hovering_ = true;
        savedFont_ = font();
        savedPalette_ = palette();
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        setPalette(LinkPalette(palette(), focusColor_));
    }
    QLabel::enterEvent(event);
    emit OnMouseEnter();
}

void TVxWWW::leaveEvent(QEvent* event)
{
    if (hovering_) {
        hovering_ = false;
        setFont(savedFont_);
        setPalette(savedPalette_);
    }
    QLabel::leaveEvent(event);
    emit OnMouseLeave();
}

void TVxWWW::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}
