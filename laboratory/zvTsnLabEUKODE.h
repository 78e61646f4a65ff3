// TfrmTsnLabEUKODE ("Konvertering EUKODE"): gives material codes their EU
// codes. The tree ("EU-koder") holds the EU codes of eukode.txt in the data
// folder under their headings; choosing an EU code lists the materials it
// has ("Konverterte materialkoder"). Materials are dragged from the list of
// those that have none ("Liste over materialer som ikke er konverterte")
// onto that list, or from it onto another EU code of the tree; "&Fjern"
// (Ctrl+D) takes one back. "Lagre konvertering og lukk" writes the EU codes
// into the material records after a question; "&Avbryt og lukk" writes
// nothing. The sample list opens the window modally and reads how many
// records were written (WrittenCount).
#pragma once

#include "EuCodes.h"

#include <QDialog>
#include <QTreeWidget>

#include <memory>

class QAction;
class QLabel;
class QToolBar;
class TdmTsnLabEUKODE;

// A list or tree of the window that materials are dragged from and onto: its
// drags carry the codes of the selected materials, tagged with the list they
// come from, and it hands what is dropped on it to the window.
class TEuDragTree : public QTreeWidget {
    Q_OBJECT
public:
    using TDropHandler = std::function<bool(QTreeWidgetItem* target, const QString& from, const QStringList& codes)>;
    TEuDragTree(const char* name, const QString& dragSource, QWidget* parent = nullptr);

    // What a drop of `from`'s codes over `target` does; false refuses it.
    TDropHandler OnDrop;
    std::function<bool(QTreeWidgetItem* target, const QString& from)> AcceptsDrop;
    // The drag data of items, as a drag from this list carries them.
    QMimeData* DragData(const QList<QTreeWidgetItem*>& items) const { return mimeData(items); }

    static constexpr int kCodeColumn = 0;

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(QDropEvent* event, QTreeWidgetItem** target, QString* from, QStringList* codes) const;

    QString source_;
};

class TfrmTsnLabEUKODE : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTsnLabEUKODE(QWidget* parent = nullptr);
    ~TfrmTsnLabEUKODE() override;

    // The number of material records the last save wrote.
    int WrittenCount() const { return written_; }

    // "Lagre konvertering og lukk": asks, writes and closes; false when the
    // user said No.
    bool SaveAndClose();
    // "&Fjern": the current material of the assigned list goes back to the
    // unassigned list.
    void RemoveCurrent();
    // The status bar's counts ("Antall konverterte koder:", "Antall gjenværende:").
    QString StatusText() const;

    const TEuCodeTree& Tree() const { return tree_; }

private:
    void CreateControls();
    void LoadTree();
    void LoadMaterials();
    void ShowUnassigned();
    void ShowAssigned();
    QString SelectedEuCode() const;
    bool DropOnAssigned(const QStringList& codes);
    bool DropOnNode(QTreeWidgetItem* node, const QStringList& codes);
    void UpdateStatus();

    TdmTsnLabEUKODE* module_ = nullptr;
    TEuCodeTree tree_;
    std::unique_ptr<TEuCodeAssignment> assignment_;
    int written_ = 0;
    QToolBar* ToolBar1 = nullptr;
    QAction* acAvbryt = nullptr;
    QAction* acLagre = nullptr;
    QAction* acFjern = nullptr;
    TEuDragTree* tvEU = nullptr;
    TEuDragTree* lvKonverterte = nullptr;
    TEuDragTree* lvMaterialer = nullptr;
    QLabel* lblKonverterte = nullptr;
    QLabel* lblGjenvarende = nullptr;
};
