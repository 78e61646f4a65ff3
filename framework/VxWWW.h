// TVxWWW: a label that behaves like a web link. A click opens its address on
// the desktop: an e-mail address through "mailto:", a web address in the
// browser, a document with its program. While the mouse is over it the text
// takes the focus colour and is underlined. A disabled link is drawn grey,
// as disabled text is, with the ordinary mouse pointer.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QUrl>

class TVxWWW : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Adress READ Adress WRITE setAdress)
    Q_PROPERTY(QColor FocusColor READ FocusColor WRITE setFocusColor)

public:
    explicit TVxWWW(QWidget* parent = nullptr);

    QString Adress() const { return adress_; }
    // Also the label's hint.
    void setAdress(const QString& adress);
    QColor FocusColor() const { return focusColor_; }
    void setFocusColor(const QColor& color) { focusColor_ = color; }

    // What a click opens for an address: "mailto:" + the address when it holds
    // an at sign, else the address itself (a web address or a file). An empty
    // URL when there is nothing that may be opened.
    static QUrl targetFor(const QString& adress);

    // The click: the ordinary click handling, then the address is opened.
    void click();

signals:
    void OnClick();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // `palette` with the text in `colour` while the link is enabled.
    static QPalette LinkPalette(QPalette palette, const QColor& colour);

    QString adress_;
    QColor focusColor_ = Qt::blue;
    QFont savedFont_;
    QPalette savedPalette_;
    bool hovering_ = false;
};
