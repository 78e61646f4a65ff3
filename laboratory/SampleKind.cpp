#include "SampleKind.h"

#include <QObject>
#include <QVariant>

namespace {

constexpr const char* kTagProperty = "Tag";

} // namespace

int ComponentTag(const QObject* component)
{
    return component ? component->property(kTagProperty).toInt() : 0;
}

void SetComponentTag(QObject* component, int tag)
{
    if (component)
        component->setProperty(kTagProperty, tag);
}

QString KindQuery(int kind)
{
    return KindRestricts(kind) ? QStringLiteral("TYPE=\"%1\"").arg(kind) : QString();
}

QString SampleKindText(const QString& type)
{
    static const char* const texts[] = {"Oppdrag", "Tilsyn", "MHV", "Import", "Kjøttkontroll"};
    const QString t = type.trimmed();
    if (t.size() == 1 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('5'))
        return QString::fromUtf8(texts[t.at(0).unicode() - '1']);
    return QStringLiteral("Ikke definert");
}

bool TypeHasAssessment(const QString& type)
{
    return type == QLatin1String("2") || type == QLatin1String("4") || type == QLatin1String("5");
}

QString CustomerSettingOfKind(int kind)
{
    switch (kind) {
    case skTilsyn: return QStringLiteral("LABKUN");
    case skMhv: return QStringLiteral("MHVKUN");
    case skImport: return QStringLiteral("IMPKUN");
    case skKjott: return QStringLiteral("KJKKUN");
    default: return {};
    }
}
