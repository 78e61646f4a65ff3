// TfrmInfo ("Tips..."): a hint window that shows itself, modally, when it is
// created, unless the user ticked "Ikke vis denne meldingen neste gang" the
// last time; that choice is kept in the registry under the window's name.
// A descendant gives the text (SetText) and may add a link under it.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class TfrmInfo : public QDialog {
    Q_OBJECT
public:
    // `name`: the window's name, the registry section of its choice.
    TfrmInfo(const QString& name, QWidget* parent = nullptr);

    // Whether the window shows itself (the registry's "Show", true when unset).
    bool ShowWanted() const;
    // Shows the window modally when the user wants it; returns whether it did.
    bool ShowIfWanted();

protected:
    void SetText(const QString& text);
    QVBoxLayout* Body() const { return body_; }

private:
    void OkClick();

    QVBoxLayout* body_ = nullptr;
    QLabel* lblText = nullptr;
    QCheckBox* cbIkkeVis = nullptr;
    QPushButton* btnOk = nullptr;
};
