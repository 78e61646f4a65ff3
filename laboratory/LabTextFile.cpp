#include "LabTextFile.h"

#include "db/TableText.h"

#include <QStringDecoder>

QString DecodeTextFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return zv::db::decodeText(std::string_view(bytes.constData(), size_t(bytes.size())), zv::db::CodePage::Win1252);
}
