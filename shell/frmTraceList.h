// TfrmTraceList: the trace window ("TraceList"), a tool window above the
// others that shows the lines of the trace list; freed when it closes.
#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

class TfrmTraceList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTraceList(QWidget* parent = nullptr);

    // Shows these lines, the last one in view.
    void ShowLines(const QStringList& lines);

    QPlainTextEdit* traceMemo = nullptr;
};
