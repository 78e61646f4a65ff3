/*
 * Runs a scanning dialog over a SANE session and turns its pages into one PDF. FindScanners opens
 * the session and fills the scanner list; choosing a scanner opens that device and fills its
 * source, colour and resolution lists; each later choice is written straight back to the device.
 * Every Skann press adds its pages to pages_, and the scanning_ and cancelled_ flags let Avbryt
 * stop a scan under way instead of closing the window. ScanIntoPdf drives the whole dialog and
 * writes the PDF only when the user ends with Ferdig and at least one page.
 */
#include "ScanDialog.h"

#include "core/ArchiveDocumentPath.h"
#include "core/uGlobals.h"

#include "framework/Wait.h"
#include "scan/ScanFrames.h"
#include "scan/ScanPdf.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using zv::scan::ScanError;
using zv::sys::Dialogs;

namespace {

// The colour modes SANE scanners name, as the user reads them.
QString ModeText(const QString& mode)
{
    // Matched without regard to case, so "color" and "COLOR" both read "Farge"; a mode not in the
    // table is shown as the scanner names it.
    static const struct {
        const char* mode;
        const char* text;
    } names[] = {{"Color", "Farge"}, {"Gray", "Gråtoner"}, {"Lineart", "Svart-hvitt"}, {"Halftone", "Raster"}};
    for (const auto& n : names)
        if (mode.compare(QLatin1String(n.mode), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(n.text);
    return mode;
}

QString SourceText(const QString& source)
{
    // "Flatbed" becomes "Planskanner"; a feeder source reads "Arkmater", with " (tosidig)" when
    // its name contains "Duplex"; any other source keeps its own name.
    if (source.compare(QLatin1String("Flatbed"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Planskanner");
    if (zv::scan::IsFeederSource(source))
        return QStringLiteral("Arkmater") + (source.contains(QLatin1String("Duplex"), Qt::CaseInsensitive)
                                                 ? QStringLiteral(" (tosidig)") : QString());
    return source;
}

QString PagesText(qsizetype pages)
{
    // For example 0 gives "Ingen sider skannet ennå.", 1 gives "1 side skannet." and 3 gives "3
    // sider skannet.".
    if (pages == 0)
        return QStringLiteral("Ingen sider skannet ennå.");
    return pages == 1 ? QStringLiteral("1 side skannet.") : QStringLiteral("%1 sider skannet.").arg(pages);
}

// Documents are legible and still small at this resolution.
constexpr int kDocumentDpi = 200;

} // namespace

TScanDialog::TScanDialog(QWidget* owner, const QString& caption) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmScan"));
    setWindowTitle(caption);
    BuildControls();
    // Run once the controls exist, so Skann and Ferdig start disabled: there is no device and
    // there are no pages yet.
    UpdateControls();
}

TScanDialog::~TScanDialog()
{
    // The open device goes first, while the SANE session it was opened through still exists.
    device_.reset();
}

void TScanDialog::BuildControls()
{
    auto* form = new QFormLayout;
    auto combo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(260);
        return box;
    };
    cbSkanner = combo("cbSkanner");
    cbKilde = combo("cbKilde");
    cbFarge = combo("cbFarge");
    cbOppl = combo("cbOppl");
    form->addRow(QStringLiteral("S&kanner:"), cbSkanner);
    form->addRow(QStringLiteral("K&ilde:"), cbKilde);
    form->addRow(QStringLiteral("F&arge:"), cbFarge);
    form->addRow(QStringLiteral("&Oppløsning:"), cbOppl);
    lblSider = new QLabel(this);
    lblSider->setObjectName(QStringLiteral("lblSider"));

    btnSkann = new QPushButton(QStringLiteral("&Skann"), this);
    btnSkann->setObjectName(QStringLiteral("btnSkann"));
    btnFerdig = new QPushButton(QStringLiteral("&Ferdig"), this);
    btnFerdig->setObjectName(QStringLiteral("btnFerdig"));
    btnAvbryt = new QPushButton(QStringLiteral("Avbryt"), this);
    btnAvbryt->setObjectName(QStringLiteral("btnAvbryt"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSkann);
    buttons->addWidget(btnFerdig);
    buttons->addWidget(btnAvbryt);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblSider);
    layout->addStretch();
    layout->addLayout(buttons);

    // Changing the scanner opens a new device; changing source, colour or resolution only writes
    // that setting to the device already open.
    connect(cbSkanner, &QComboBox::activated, this, [this] { ScannerChosen(); });
    for (QComboBox* box : {cbKilde, cbFarge, cbOppl})
        connect(box, &QComboBox::activated, this, [this] { ApplySettings(); });
    connect(btnSkann, &QPushButton::clicked, this, [this] { ScanClick(); });
    connect(btnFerdig, &QPushButton::clicked, this, &QDialog::accept);
    // Routed through the overridden reject, so during a scan Avbryt only asks the scan to stop.
    connect(btnAvbryt, &QPushButton::clicked, this, &TScanDialog::reject);
}

bool TScanDialog::FindScanners()
{
    QVector<zv::scan::ScanDeviceInfo> devices;
    try {
        TBusyCursor busy;
        // The session is kept in sane_ because every device opened later is opened through it.
        sane_ = std::make_unique<zv::scan::Sane>();
        devices = sane_->devices();
    } catch (const ScanError& e) {
        Dialogs::current().message(e.message());
        return false;
    }
    if (devices.isEmpty()) {
        Dialogs::current().message(QStringLiteral("Fant ingen skanner.\rKontroller at skanneren er koblet til og slått på."));
        return false;
    }
    for (const zv::scan::ScanDeviceInfo& d : devices)
        cbSkanner->addItem(d.label(), d.name);
    cbSkanner->setCurrentIndex(0);
    // Called by hand because activated is emitted only on a user's choice, not on setCurrentIndex.
    ScannerChosen();
    return true;
}

void TScanDialog::FillChoices(QComboBox* box, const QStringList& values, const QString& current,
                              QString (*text)(const QString&))
{
    box->clear();
    for (const QString& v : values)
        box->addItem(text(v), v);
    // A current value that is not among the choices gives findData -1, so the first choice is
    // selected.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    box->setEnabled(values.size() > 1);
}

void TScanDialog::ScannerChosen()
{
    // The previous device is let go before another is opened.
    device_.reset();
    const QString name = cbSkanner->currentData().toString();
    try {
        TBusyCursor busy;
        device_ = std::make_unique<zv::scan::ScanDevice>(*sane_, name);
        FillChoices(cbKilde, device_->choices(zv::scan::kSourceOption), device_->choice(zv::scan::kSourceOption),
                    SourceText);
        FillChoices(cbFarge, device_->choices(zv::scan::kModeOption), device_->choice(zv::scan::kModeOption), ModeText);
        cbOppl->clear();
        const QVector<int> dpis = device_->resolutions();
        for (int dpi : dpis)
            cbOppl->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
        // 200 dpi when the scanner offers it; otherwise the scanner's present resolution, and
        // failing that the first item in the list.
        const int preferred = dpis.contains(kDocumentDpi) ? kDocumentDpi : device_->resolution();
        cbOppl->setCurrentIndex(std::max(0, cbOppl->findData(preferred)));
        cbOppl->setEnabled(dpis.size() > 1);
        ApplySettings();
    } catch (const ScanError& e) {
        // After a failure there is no device, so UpdateControls leaves Skann disabled until
        // another scanner opens.
        device_.reset();
        Dialogs::current().message(e.message());
    }
    UpdateControls();
}

void TScanDialog::ApplySettings()
{
    if (!device_)
        return;
    try {
        // An empty list means the device gave no choices for that option, so nothing is written to
        // it.
        if (cbKilde->count())
            device_->setChoice(zv::scan::kSourceOption, cbKilde->currentData().toString());
        if (cbFarge->count())
            device_->setChoice(zv::scan::kModeOption, cbFarge->currentData().toString());
        if (cbOppl->count())
            device_->setResolution(cbOppl->currentData().toInt());
    } catch (const ScanError& e) {
        Dialogs::current().message(e.message());
    }
}

void TScanDialog::ScanClick()
{
    if (!device_ || scanning_)
        return;
    scanning_ = true;
    cancelled_ = false;
    UpdateControls();
    // Used for the progress text: with 3 pages already kept, the first sheet of this pass shows
    // "Skanner side 4 ...".
    const qsizetype before = pages_.size();
    try {
        TBusyCursor busy;
        pages_ += device_->scan([this, before](int done) {
            lblSider->setText(QStringLiteral("Skanner side %1 ...").arg(before + done + 1));
            // Lets the window repaint and receive an Avbryt click while the device reads;
            // returning false asks the device to stop.
            QApplication::processEvents();
            return !cancelled_;
        });
    } catch (const ScanError& e) {
        // Pages from earlier Skann presses stay in pages_; the flag is cleared before the message
        // so the controls work again.
        scanning_ = false;
        UpdateControls();
        Dialogs::current().message(e.message());
        return;
    }
    scanning_ = false;
    UpdateControls();
}

void TScanDialog::reject()
{
    // Stops the scan only; the dialog stays open with its pages.
    if (scanning_) {
        cancelled_ = true;
        return;
    }
    QDialog::reject();
}

void TScanDialog::UpdateControls()
{
    for (QComboBox* box : {cbSkanner, cbKilde, cbFarge, cbOppl})
        box->setEnabled(!scanning_ && box->count() > 1);
    btnSkann->setEnabled(device_ && !scanning_);
    btnFerdig->setEnabled(!pages_.isEmpty() && !scanning_);
    // The default button is Skann until there are pages, then Ferdig.
    btnFerdig->setDefault(!pages_.isEmpty());
    btnSkann->setDefault(pages_.isEmpty());
    if (!scanning_)
        lblSider->setText(PagesText(pages_.size()));
}

bool ScanIntoPdf(QWidget* owner, const QString& caption, const QString& pdfPath)
{
    TScanDialog dialog(owner, caption);
    // Returns false without writing anything when no scanner was found, the dialog was not
    // accepted, or no page was scanned.
    if (!dialog.FindScanners() || dialog.exec() != QDialog::Accepted || dialog.Pages().isEmpty())
        return false;
    try {
        if (QString refused; !MakeFolderOf(DocPath, pdfPath, refused))
            throw ScanError(refused);
        TBusyCursor busy;
        zv::scan::WritePagesToPdf(dialog.Pages(), pdfPath);
    } catch (const ScanError& e) {
        Dialogs::current().message(QStringLiteral("Det skannede dokumentet ble ikke lagret.\r") + e.message());
        return false;
    }
    return true;
}
