#include "pages/transit/TranzitFilePageRules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char kVotingDate[] = "dd.MM.yyyy";

QString Upper(const QString& text)
{
    return text.trimmed().toUpper();
}

bool IsRegisterType(const QString& type)
{
    return type == QLatin1String("4RESTR08") || type == QLatin1String("4RESTR47") || type == QLatin1String("4RESTR48");
}

} // namespace

TranzitFilePageDocType TTranzitFilePageRules::DocTypeOf(const QString& orderType)
{
    const QString type = Upper(orderType);
    if (type == QLatin1String("KVB0STND"))
        return tdtSTND;
    if (IsRegisterType(type))
        return tdtRegister;
    if (type == QLatin1String("4FKOTCH"))
        return tdtFKExtract;
    if (type == QLatin1String("FATCA"))
        return tdtFATCA;
    return tdtTranzit;
}

bool TTranzitFilePageRules::ShowsFiles(TranzitFilePageDocType variant, const QString& orderType)
{
    return variant != tdtTranzit || Upper(orderType) == QLatin1String("5RESTR20");
}

bool TTranzitFilePageRules::OwnFilesOnly(TranzitFilePageDocType variant, const QString& orderType, bool received)
{
    const QString type = Upper(orderType);
    return type == QLatin1String("5RESTR20") || type == QLatin1String("FATCA") || (variant == tdtRegister && !received);
}

QString TTranzitFilePageRules::FileType(TranzitFilePageDocType variant)
{
    return variant == tdtSTND ? QStringLiteral("TRZT") : QStringLiteral("TRZT_PRM");
}

bool TTranzitFilePageRules::CanAddFile(TranzitFilePageDocType variant, const QString& orderType, bool votingDoc,
                                       bool listEmpty)
{
    if (votingDoc)
        return listEmpty;
    if (variant == tdtSTND || Upper(orderType) == QLatin1String("5RESTR20"))
        return true;
    if (variant == tdtRegister || variant == tdtFKExtract || variant == tdtFATCA)
        return listEmpty;
    return false;
}

QString TTranzitFilePageRules::StoredFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.suffix().compare(QLatin1String("SGN"), Qt::CaseInsensitive) != 0 || info.completeBaseName().isEmpty())
        return fileName;
    return fileName.left(fileName.size() - 4) + QStringLiteral(".~SGN");
}

QString TTranzitFilePageRules::FreeFileName(const QString& fileName, const QStringList& listed)
{
    const auto taken = [&listed](const QString& name) {
        return listed.contains(name, Qt::CaseInsensitive);
    };
    QString candidate = fileName;
    int clashes = 0;
    while (taken(candidate)) {
        ++clashes;
        const int dot = candidate.lastIndexOf(QLatin1Char('.'));
        const int at = dot > 0 ? dot : int(candidate.size());
        candidate.insert(at, QString::number(clashes));
    }
    return candidate;
}

bool TTranzitFilePageRules::UsesVersions(const QString& orderType)
{
    static const QStringList types{QStringLiteral("4RESTR01"), QStringLiteral("4RESTR02"), QStringLiteral("4RESTR08"),
                                   QStringLiteral("4RESTR47"), QStringLiteral("4RESTR48"), QStringLiteral("4RESTR39"),
                                   QStringLiteral("5RESTR20")};
    return types.contains(Upper(orderType));
}

QString TTranzitFilePageRules::DefaultVersion(const QString& schemaType)
{
    return Upper(schemaType) == QLatin1String("PARTAD_RCI") ? QStringLiteral("FRCI_08_02") : QStringLiteral("1.2");
}

QString TTranzitFilePageRules::RegisterRoot(const QString& orderType)
{
    const QString type = Upper(orderType);
    if (type == QLatin1String("4RESTR08"))
        return QStringLiteral("REGISTER_OF_SHAREHOLDERS");
    if (type == QLatin1String("4RESTR47"))
        return QStringLiteral("REGISTER_OF_SHAREHOLDERS_HEADER");
    if (type == QLatin1String("4RESTR48"))
        return QStringLiteral("REGISTER_OF_SHAREHOLDERS_LIST");
    return QString();
}

bool TTranzitFilePageRules::IsVotingSubject(const QString& subject)
{
    return subject.startsWith(QLatin1String("CA_Instr"));
}

QString TTranzitFilePageRules::VotingSubject(const QString& isin, const QDate& listDate)
{
    return QStringLiteral("CA_Instr_") + isin.trimmed() + QLatin1Char('_')
           + (listDate.isValid() ? listDate.toString(QLatin1String(kVotingDate)) : QString());
}

bool TTranzitFilePageRules::ParseVotingSubject(const QString& subject, QString& isin, QDate& listDate)
{
    static const QRegularExpression pattern(QStringLiteral("^(CA_Instr)_(.*)_(.*)$"));
    const QRegularExpressionMatch match = pattern.match(subject);
    if (!match.hasMatch())
        return false;
    isin = match.captured(2);
    const QDate date = QDate::fromString(match.captured(3), QLatin1String(kVotingDate));
    if (date.isValid())
        listDate = date;
    return true;
}

bool TTranzitFilePageRules::DeliveryTimePast(const QDate& maxDeliveryTime, const QDate& today)
{
    return maxDeliveryTime.isValid() && maxDeliveryTime < today;
}
