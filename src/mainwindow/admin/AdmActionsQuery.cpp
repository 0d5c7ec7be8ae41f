/*
 * Builds the SQL of the administrator journal from the search filter and the sort, keeps the check
 * state of the action types, and exports or prints the rows found. BuildAdmActionsQuery appends
 * numbered, parameterised conditions to AdmActionsBaseSql, whose aliases tie the select to the
 * grid columns and to the default sort, so these have to change together. Printing goes through
 * WriteAdmJournalXml, which walks the dataset, and hands the XML with its stylesheet to the HTML
 * preview.
 */
#include "mainwindow/admin/AdmActionsQuery.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "mainwindow/ports/HtmlPreview.h"
#include "xml/XMLDocHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QList<TAdmJournalColumn>& AdmJournalColumns()
{
    // Built on the first call and returned by reference, so a caller may keep the reference. Each
    // alias has to match one in AdmActionsBaseSql; aat_id is selected there too but has no column
    // here.
    static const QList<TAdmJournalColumn> columns{
        {"ИД", "id"},
        {"Дата и время", "Date_Time"},
        {"Имя пользователя", "UserName"},
        {"Тип действия", "ActionType"},
        {"Описание события", "EventDescription"},
        {"Старое значение", "OldValue"},
        {"Новое значение", "NewValue"},
        {"Объект изменения", "ObjectChanges"},
        {"Результат", "Result"},
        {"Имя компьютера", "NameComputer"},
        {"Протокол/Адрес", "IPAddress"},
    };
    return columns;
}

QStringList AdmJournalAliases()
{
    QStringList aliases;
    for (const TAdmJournalColumn& column : AdmJournalColumns())
        aliases << QString::fromLatin1(column.Alias);
    return aliases;
}

QString AdmActionsBaseSql()
{
    // The else branch also takes a NULL aa_result, so that row shows "Неуспешное". The inner join
    // leaves out an action whose type has no row in adm_actions_types.
    return QStringLiteral(
        "select   aa.aa_id id, aa.aat_id, aa_datetime Date_Time, aa_user_name UserName, aat_name ActionType, "
        "aa_description EventDescription, aa_old_value OldValue, aa_new_value NewValue, aa_object ObjectChanges, "
        "case aa_result when 'Y' then 'Успешное' else 'Неуспешное' end Result, aa_comp_name NameComputer, "
        "aa_ip_address IPAddress from   adm_actions aa join   adm_actions_types aat on aat.aat_id = aa.aat_id ");
}

TSQLQueryBuilder BuildAdmActionsQuery(const TAdmActionsFilter& filter, const QString& sortColumn,
                                      TAdmSortOrder sortOrder)
{
    TSQLQueryBuilder builder;
    builder.AddSql(AdmActionsBaseSql());
    const QString and_ = QStringLiteral("and");
    // Each placeholder takes its number from ParamsCount() before its own parameter is added, so
    // the number is the index of that parameter. Keep this order, or values bind to the wrong
    // placeholders.
    if (filter.DateFrom.isValid())
        builder.AddWhereSql(QStringLiteral("aa_datetime >= :p%1").arg(builder.ParamsCount()), and_, ftDateTime,
                            QDateTime(filter.DateFrom, QTime(0, 0)));
    // The upper bound is the midnight that ends the chosen day: for the 10th it is the 11th at
    // 00:00, so a row of the 10th at 23:59 is found.
    if (filter.DateTo.isValid())
        builder.AddWhereSql(QStringLiteral("aa_datetime <= :p%1").arg(builder.ParamsCount()), and_, ftDateTime,
                            QDateTime(filter.DateTo.addDays(1), QTime(0, 0)));

    // A joined condition carries several parameters, so they are added one by one with AddParam
    // and the text follows without a value. With two parameters already there, checked types 3 and
    // 5 become :p2 and :p3.
    QStringList checked;
    for (const TAdmActionTypeItem& type : filter.Types) {
        if (!type.Checked)
            continue;
        checked << QStringLiteral("(aa.aat_id = :p%1) ").arg(builder.ParamsCount());
        builder.AddParam(type.ID, ftInteger);
    }
    builder.AddWhereSql(checked.join(QStringLiteral(" or ")), and_);
    QStringList unchecked;
    for (const TAdmActionTypeItem& type : filter.Types) {
        if (type.Checked)
            continue;
        unchecked << QStringLiteral("(aa.aat_id <> :p%1) ").arg(builder.ParamsCount());
        builder.AddParam(type.ID, ftInteger);
    }
    builder.AddWhereSql(unchecked.join(QStringLiteral(" and ")), and_);

    const std::pair<const char*, const QString*> texts[] = {
        {"aa_user_name", &filter.UserName}, {"aa_description", &filter.Description},
        {"aa_old_value", &filter.OldValue}, {"aa_new_value", &filter.NewValue},
        {"aa_object", &filter.Object},      {"aa_result", &filter.Result},
        {"aa_comp_name", &filter.CompName}, {"aa_ip_address", &filter.IPAddress},
    };
    for (const auto& [column, text] : texts) {
        // Blankness is tested on the trimmed text, but the text is bound as typed, so spaces
        // around it take part in the match.
        if (text->trimmed().isEmpty())
            continue;
        builder.AddWhereSql(QStringLiteral("%1 like '%' || :p%2 || '%'")
                                .arg(QString::fromLatin1(column))
                                .arg(builder.ParamsCount()),
                            and_, ftString, *text);
    }

    // A column name cannot be bound as a parameter, so it goes into the text itself and has to be
    // a name the select knows, such as one of AdmJournalAliases(). TAdmSortOrder::None with a
    // column sorts ascending.
    if (!sortColumn.isEmpty())
        builder.AddOrderBySql(sortColumn + (sortOrder == TAdmSortOrder::Descending ? QStringLiteral(" desc")
                                                                                   : QStringLiteral(" asc")));
    return builder;
}

// --- the type list ---

void TAdmActionTypeList::Fill(const QList<TAdmActionTypeItem>& types)
{
    // The Checked flags passed in are overwritten by CheckAll, which also sets FAll.
    FItems = types;
    CheckAll();
}

QList<TAdmActionTypeItem> TAdmActionTypeList::ReadTypes()
{
    QList<TAdmActionTypeItem> types;
    // The order by puts type 0 first, and the extra Next() in the loop header skips it; without
    // the order another type could be dropped instead.
    std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select aat_id, aat_name from adm_actions_types order by aat_id"), {});
    // The first type (0, the unknown object) is never offered.
    for (query->First(), query->Next(); !query->Eof(); query->Next())
        types << TAdmActionTypeItem{query->FieldByName(QStringLiteral("aat_id")).AsInteger(),
                                    query->FieldByName(QStringLiteral("aat_name")).AsString(), true};
    return types;
}

QString TAdmActionTypeList::Caption(int index) const
{
    return index == 0 ? QStringLiteral("Все") : FItems.value(index - 1).Name;
}

bool TAdmActionTypeList::Checked(int index) const
{
    return index == 0 ? FAll : FItems.value(index - 1).Checked;
}

void TAdmActionTypeList::SetChecked(int index, bool checked)
{
    if (index == 0) {
        FAll = checked;
        for (TAdmActionTypeItem& item : FItems)
            item.Checked = checked;
        return;
    }
    if (index < 1 || index > FItems.size())
        return;
    FItems[index - 1].Checked = checked;
    // Checking an item does not bring "Все" back: after one type is unchecked and checked again,
    // FAll stays false until index 0 is checked.
    if (!checked)
        FAll = false;
}

bool TAdmActionsSort::Click(const QString& column)
{
    // A new column starts ascending. From the default Date_Time descending, clicks on the same
    // column give ascending, then descending, and so on.
    const TAdmSortOrder order = column == Column && Order == TAdmSortOrder::Ascending ? TAdmSortOrder::Descending
                                                                                        : TAdmSortOrder::Ascending;
    if (column == Column && order == Order)
        return false;
    Column = column;
    Order = order;
    return true;
}

// --- export and print ---

QString AdmJournalXmlElementName(const QString& fieldName)
{
    const qsizetype dot = fieldName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fieldName : fieldName.mid(dot + 1);
}

void WriteAdmJournalXml(TDataSet& dataSet, const QStringList& fieldNames, const QString& fileName)
{
    TXMLDocHelper xml;
    xml.PrepareBlank(QStringLiteral("adm_acts_journal"));
    xmlNodePtr rows = xml.AppendChild(xml.Root(), QStringLiteral("rows"));
    const TBookmark position = dataSet.GetBookmark();
    dataSet.DisableControls();
    // Restores the dataset on an exception too, including one from SaveToFile. The destructor
    // returns to the bookmark before EnableControls, so that the controls come back on the old
    // row.
    struct TRestore
    {
        TDataSet& dataSet;
        TBookmark position;
        ~TRestore()
        {
            if (dataSet.BookmarkValid(position))
                dataSet.GotoBookmark(position);
            dataSet.EnableControls();
        }
    } restore{dataSet, position};
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        xmlNodePtr row = xml.AppendChild(rows, QStringLiteral("row"));
        for (const QString& name : fieldNames) {
            const TField* field = dataSet.FindField(name);
            if (!field || field->IsNull())
                continue;
            const QString text = field->AsString();
            if (!text.isEmpty())
                xml.AppendChild(row, AdmJournalXmlElementName(name), text);
        }
    }
    xml.SaveToFile(fileName);
}

QString AdmJournalPrintFooter()
{
    return QStringLiteral("&d&b&bСтр. &p из &P");
}

void PrintAdmJournal(TDataSet& dataSet, const QStringList& fieldNames, const QString& tempDir)
{
    const QString xmlFile = MakeUniqueFileName(QDir(tempDir).filePath(QStringLiteral("aa_journal.xml")));
    const QFileInfo info(xmlFile);
    const QString xslFile = info.dir().filePath(info.completeBaseName() + QStringLiteral(".xsl"));
    // Declared before either file is written, so a failure halfway still removes what exists. Both
    // files go as soon as the function is left, so the preview must have finished with them when
    // ShowXMLPreview returns.
    struct TRemove
    {
        QString xml;
        QString xsl;
        ~TRemove()
        {
            QFile::remove(xml);
            QFile::remove(xsl);
        }
    } remove{xmlFile, xslFile};
    WriteAdmJournalXml(dataSet, fieldNames, xmlFile);
    ControlVarBlobToFile(QStringLiteral("SYS"), QStringLiteral("ADM_ACT_PRINT"),
                         QStringLiteral("шаблон печати журнала административных действий"), true, xslFile);
    HtmlPreview().ShowXMLPreview(xmlFile, xslFile, AdmJournalPrintFooter());
}
