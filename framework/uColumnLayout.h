// The per-user column layout of a list window: which fields the grid shows,
// in which order and how wide. Stored as a small text file of our own in the
// local work folder, one per window and user; files in any other format (the
// older program's binary layouts) are never read.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct TColumnState {
    QString field;
    int width = 0;        // pixels; 0 = the field's own width
    bool visible = true;

    bool operator==(const TColumnState&) const = default;
};

// <localPath>/<windowName>.<userCode>.kolonner
QString ColumnLayoutPath(const QString& localPath, const QString& windowName, const QString& userCode);

bool SaveColumnLayout(const QString& path, const QVector<TColumnState>& columns);

// Nothing when the file is missing, not ours, or damaged.
std::optional<QVector<TColumnState>> LoadColumnLayout(const QString& path);

// A stored layout serves only when it shows exactly as many columns as the
// table has visible fields, and every one of them is such a field.
bool ColumnLayoutFits(const QVector<TColumnState>& columns, const QStringList& visibleFields);

// Forgets the layout ("Tilbakestill kolonner"); true when none is left.
bool ResetColumnLayout(const QString& path);
