// TfrmBaseForm: a plain window base with creation and destruction hooks that
// subclasses call as inherited.
#pragma once

#include <QWidget>

class TfrmBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBaseForm(QWidget* parent = nullptr);

protected:
    virtual void FormCreate() {}
    virtual void FormDestroy() {}
};
