#include "ownerlists/model/OwnerListFiles.h"

#include <QFile>

namespace {

const QByteArray kReferenceTag = QByteArrayLiteral("<corporate_action_reference_KVB>");
constexpr qint64 kBlockSize = 1024;
constexpr qint64 kHeadSize = 1000;

// The bytes as the single-byte text they are written in; the head and the
// tags looked for are ASCII.
QString AnsiText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace

bool FileHasCorpActionReference(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The tail of the block before is kept in front of the next one, so that a
    // tag cut by a block boundary is still found.
    QByteArray carried;
    while (!file.atEnd()) {
        const QByteArray block = carried + file.read(kBlockSize);
        if (block.contains(kReferenceTag))
            return true;
        carried = block.right(kReferenceTag.size() - 1);
    }
    return false;
}

TPARTADVersion GetXmlFileVersion(const QString& fileName, const QString& rootName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return pvUnknown;
    const QString text = AnsiText(file.read(kHeadSize));
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    const qsizetype close = text.indexOf(QLatin1Char('>'));
    if (open < 0 || close < open)
        return pvUnknown;
    QString head = text.mid(open, close - open + 1);
    head.replace(QLatin1Char('\''), QLatin1Char('"'));
    head.remove(QLatin1Char(' '));
    if (head.compare(QLatin1String("<?xmlversion=\"1.0\"encoding=\"Windows-1251\"?>"), Qt::CaseInsensitive) != 0)
        return pvUnknown;
    if (!text.contains(QLatin1Char('<') + rootName + QLatin1Char('>')) &&
        !text.contains(QLatin1Char('<') + rootName + QLatin1Char(' ')))
        return pvUnknown;
    const qsizetype start = text.indexOf(QLatin1String("<version>"));
    const qsizetype end = text.indexOf(QLatin1String("</version>"));
    if (start < 0 || end < start)
        return pvUnknown;
    const qsizetype from = start + qsizetype(sizeof("<version>") - 1);
    return PartadVersionFromText(text.mid(from, end - from));
}

TPARTADVersion GetRegisterOfShareholdersFileVersion(const QString& fileName)
{
    return GetXmlFileVersion(fileName, QStringLiteral("REGISTER_OF_SHAREHOLDERS"));
}
