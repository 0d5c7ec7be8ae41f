/*
 * Offers the ways a document of one type can be saved and judges the file name the user settles
 * on. Load fills the list that Extension reads by position, so it has to run first. The name
 * functions keep no state: one quotes a name for the dialog, another unquotes and judges what
 * comes back.
 */
#include "import/TransformationChoice.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

#include <QFileInfo>

#include <memory>

void TTransformationChoice::Load(const QString& docTypeCode)
{
    FItems.clear();
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select transform_id, description, ext from transforms where doc_type = :P0 order by transform_id"),
        {docTypeCode});
    if (rows->Eof())
        return;
    // Takes index 0, so the database rows start at index 1 and Extension can treat 0 as plain xml.
    FItems.push_back({0, QStringLiteral("Без преобразований"), QStringLiteral("xml")});
    for (; !rows->Eof(); rows->Next())
        FItems.push_back({rows->Fields(0).AsInteger(), rows->Fields(1).AsString(), rows->Fields(2).AsString().trimmed()});
}

QString TTransformationChoice::Extension(int index) const
{
    if (index <= 0 || index >= int(FItems.size()))
        return QStringLiteral("xml");
    return FItems[size_t(index)].Ext;
}

QString TTransformationChoice::Filter(const QString& ext)
{
    return QStringLiteral("%1 - файлы (*.%1)|*.%1|Все файлы (*.*)|*.*").arg(ext);
}

QString QuotedForSaveDialog(const QString& name)
{
    if (name.contains(QLatin1Char(' ')) && !name.startsWith(QLatin1Char('"')) && !name.endsWith(QLatin1Char('"')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

TFileNameVerdict CheckChosenFileName(QString& name)
{
    // A lone quote both starts and ends the name; the size test leaves it in place, and the
    // forbidden set then refuses it.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    static const QString kForbidden = QStringLiteral("<>[]|\"");
    if (name.isEmpty())
        return TFileNameVerdict::Refuse;
    for (const QChar c : name)
        if (kForbidden.contains(c))
            return TFileNameVerdict::Refuse;
    const QFileInfo info(name);
    if (info.isDir())
        return TFileNameVerdict::Refuse;
    return info.exists() ? TFileNameVerdict::AskOverwrite : TFileNameVerdict::Accept;
}

QString OverwriteQuestion(const QString& fileName)
{
    return QStringLiteral("Файл «%1» уже существует.\rПерезаписать?").arg(fileName);
}
