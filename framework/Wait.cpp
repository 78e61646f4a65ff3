/*
 * Keeps at most one busy window, tracked in g_wait. ShowWait replaces any current one with a
 * captioned window whose progress bar never ends, and HideWait deletes it. QueryBusyWindow is the
 * dataset's query watch: the dataset calls running while a query runs. It stays silent until
 * g_queryDelay has passed, then opens a modal window with "Avbryt", pumps events on each later
 * call and answers whether the query may go on. ended closes that window and clears the cancel
 * flag for the next query.
 */
#include "Wait.h"
#include "WindowOwner.h"

#include "db/SqlDataSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A QPointer, so a window deleted elsewhere (it has WA_DeleteOnClose, so closing it deletes it)
// reads as null rather than dangling.
QPointer<QWidget> g_wait;
std::chrono::milliseconds g_queryDelay{1000};

QWidget* newWaitWindow(const QString& text)
{
    auto* w = new QWidget(WindowOwner(), Qt::Tool | Qt::WindowStaysOnTopHint);
    w->setObjectName(QStringLiteral("frmWait"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(text);
    w->move(200, 200);
    auto* bar = new QProgressBar(w);
    bar->setRange(0, 0);   // runs without an end
    bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(bar);
    return w;
}

// The window of a long query: the busy window with a text and "Avbryt".
// Esc counts as "Avbryt".
class QueryWaitWindow : public QWidget {
public:
    // The window only refers to the watch's flag; it is deleted in ended, so it never outlives the
    // flag it writes.
    explicit QueryWaitWindow(bool& cancelled) : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), cancelled_(cancelled)
    {
        setObjectName(QStringLiteral("frmWait"));
        setWindowTitle(QStringLiteral("Vent litt..."));
        setWindowModality(Qt::ApplicationModal);
        move(200, 200);
        auto* text = new QLabel(QStringLiteral("Henter data..."), this);
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        auto* stop = new QPushButton(QStringLiteral("Avbryt"), this);
        stop->setObjectName(QStringLiteral("bAvbryt"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text);
        layout->addWidget(bar);
        layout->addWidget(stop, 0, Qt::AlignHCenter);
        QObject::connect(stop, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) cancelled_ = true;
        else QWidget::keyPressEvent(e);
    }

private:
    bool& cancelled_;
};

class QueryBusyWindow final : public zv::db::SqlQueryWatch {
public:
    bool running(const zv::db::SqlDataSet&, std::chrono::milliseconds elapsed) override
    {
        // Before the delay no window is shown, but a cancel already set still stops the query.
        if (elapsed < g_queryDelay) return !cancelled_;
        if (!window_) {
            // Clears any ordinary busy window first, so the query window takes the single slot
            // instead of stacking on top of another.
            HideWait();
            window_ = new QueryWaitWindow(cancelled_);
            window_->show();
            g_wait = window_.data();
        }
        // The query blocks the event loop, so without this the button and Esc would never be seen
        // and cancelled_ would never change.
        QApplication::processEvents();
        return !cancelled_;
    }

    void ended(const zv::db::SqlDataSet&) override
    {
        // Deleting the window also nulls g_wait, which is a QPointer to the same widget.
        if (window_) delete window_.data();
        window_ = nullptr;
        // Reset so the next query starts out not cancelled, even if this one was stopped.
        cancelled_ = false;
    }

private:
    QPointer<QWidget> window_;
    bool cancelled_ = false;
};

// One static watch for the program; InstallQueryBusyWindow hands the dataset its address.
QueryBusyWindow g_queryWindow;

} // namespace

void ShowWait(const QString& text)
{
    HideWait();
    auto* w = newWaitWindow(text);
    // Fixed size so a long caption cannot widen the window.
    w->setFixedSize(272, 60);
    w->show();
    g_wait = w;
    QApplication::processEvents();
}

void HideWait()
{
    if (g_wait) delete g_wait.data();
    g_wait = nullptr;
}

QWidget* WaitWindow() { return g_wait; }

void InstallQueryBusyWindow() { zv::db::SqlDataSet::setQueryWatch(&g_queryWindow); }

void RemoveQueryBusyWindow() { zv::db::SqlDataSet::setQueryWatch(nullptr); }

void SetQueryBusyDelay(std::chrono::milliseconds delay) { g_queryDelay = delay; }
