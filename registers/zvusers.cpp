#include "zvusers.h"

#include "LoggedInUsers.h"

#include "core/FieldText.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "sys/Clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <vector>

TfrmUsers::TfrmUsers(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("Påloggede brukere"));
    auto* layout = new QVBoxLayout(this);
    ListView1 = new QTreeWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Navn"), QStringLiteral("Pålogget"), QStringLiteral("Maskin")});
    ListView1->setColumnWidth(0, 150);
    ListView1->setColumnWidth(1, 130);
    ListView1->setColumnWidth(2, 150);
    layout->addWidget(ListView1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"));
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    buttons->addWidget(bOK);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(470, 300);
}

bool TfrmUsers::event(QEvent* e)
{
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return handled;
}

void TfrmUsers::FormActivate()
{
    ListView1->clear();
    if (!dmLookup || !dmLookup->tKoder || !dmLookup->tKoder->active()) return;
    zv::db::TableDataSet& t = *dmLookup->tKoder;
    const QString order = t.indexName();
    const zv::db::Bookmark at = t.bookmark();
    const QDate today = zv::sys::Clock::current().now().date();
    std::vector<zv::db::Bookmark> leftOver;
    try {
        t.refresh();
        if (order.compare(QLatin1String("NMK50"), Qt::CaseInsensitive) != 0) t.setIndexName(QStringLiteral("NMK50"));
        bool on = t.findKey(QStringLiteral("*"), false);
        for (; on && !t.eof() && Text(t, "T") == QLatin1String("*"); t.next()) {
            const TLoginState state = LoginStateOf(Text(t, "PLSU"), today);
            if (state.kind == TLoginState::LeftOver) {
                leftOver.push_back(t.bookmark());
            } else if (state.kind == TLoginState::LoggedIn) {
                auto* row = new QTreeWidgetItem(ListView1);
                row->setText(0, Text(t, "TEKST").trimmed());
                row->setText(1, state.since);
                row->setText(2, Text(t, "DIVERSE").trimmed());
            }
        }
        // A record another workstation holds just now goes another time.
        for (zv::db::Bookmark b : leftOver) {
            try {
                if (t.bookmarkValid(b)) {
                    t.gotoBookmark(b);
                    t.deleteRecord();
                }
            } catch (const std::exception& e) {
                MainTrace(QStringLiteral("Kunne ikke fjerne gammel pålogging: ") + QString::fromUtf8(e.what()));
            }
        }
    } catch (const std::exception& e) {
        MainTrace(QStringLiteral("Kunne ikke lese påloggingene: ") + QString::fromUtf8(e.what()));
    }
    if (order.compare(t.indexName(), Qt::CaseInsensitive) != 0) t.setIndexName(order);
    if (at && t.bookmarkValid(at)) t.gotoBookmark(at);
}
