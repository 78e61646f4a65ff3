#include "uTraceList.h"

#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace {

TTraceSink* g_sink = nullptr;

} // namespace

void TTraceList::Add(const QString& msg, const QDateTime& when)
{
    if (lines_.size() >= kTraceLines)
        lines_.clear();
    lines_.append(when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char(' ') + msg);
}

bool TTraceList::SaveToFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& line : lines_)
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

TTraceSink* SetMainTraceSink(TTraceSink* sink)
{
    return std::exchange(g_sink, sink);
}

void MainTrace(const QString& msg)
{
    if (g_sink)
        g_sink->Trace(msg);
}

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
