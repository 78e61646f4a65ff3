// TfrmAdgang: the rights grid of the user window. One row per rights area it
// shows, one column per level ("Ingen" to "System"); the level of each row
// is marked and named in its cell. Enter or Space sets the current row to
// the current column's level, a click sets the clicked row, a click on a
// column's header sets every row. The laboratory and MHV rows read
// "<inaktiv>" and take no level while their part is switched off.
#pragma once

#include <QWidget>

class QTableWidget;

class TfrmAdgang : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAdgang(QWidget* parent = nullptr);

    // Ten digits, one per row (see UserRights.h).
    QString Rights;
    bool LabActive = false;
    bool MhvActive = false;

    // Captions and levels for the parts switched on; no rights.
    void InitGrid(bool labActive, bool mhvActive);
    // Marks the level of every row; with hideSelection no cell is selected.
    void ShowRights(bool hideSelection);
    void HideSelection();
    // The level column (1 to 7) whose cell is marked in `row`; 0 none.
    int MarkedColumn(int row) const;
    QTableWidget* Grid() const { return sgAdgang; }

signals:
    // The user set a level (by key or mouse).
    void rightsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetRow(int row, int column);
    void SetAll(int column);
    void PadRights();

    QTableWidget* sgAdgang = nullptr;
};
