#include "frmTraceList.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

TfrmTraceList::TfrmTraceList(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmTraceList"));
    setWindowTitle(QStringLiteral("TraceList"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    traceMemo = new QPlainTextEdit(this);
    traceMemo->setObjectName(QStringLiteral("traceMemo"));
    traceMemo->setReadOnly(true);
    traceMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    traceMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    traceMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(traceMemo);
    resize(600, 300);
}

void TfrmTraceList::ShowLines(const QStringList& lines)
{
    traceMemo->setPlainText(lines.join(QLatin1Char('\n')));
    traceMemo->verticalScrollBar()->setValue(traceMemo->verticalScrollBar()->maximum());
}
