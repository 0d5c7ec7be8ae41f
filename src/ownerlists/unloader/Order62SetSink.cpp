/*
 * Appends rows read from a file to the in-memory datasets of an owner list. Put picks the dataset
 * by the row's table, makes the master row current, then appends, fills and posts.
 * ReadIntoOwnerList posts the main row first and then puts the others in the order they were
 * added, which has to be masters before children because each child looks up its master.
 */
#include "ownerlists/unloader/Order62SetSink.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/model/DBOrder62.h"

namespace {

// The dataset that shows rows of the table, -1 for none.
int SetOfRow(const TOwnerListRow& row)
{
    const QString table = row.Table();
    if (table == QLatin1String("ol_blocked")) {
        const QString category = row.Value(QStringLiteral("blocked_category")).toString();
        // Any category other than FRZ and SPB, a missing one included, counts as plainly blocked.
        return category == QLatin1String("FRZ") ? o62Frozen : category == QLatin1String("SPB") ? o62StoragePlace : o62Blocked;
    }
    if (table == QLatin1String("phones"))
        return row.Value(QStringLiteral("person_type")).toString() == QLatin1String("PL") ? o62PledgeePhones : o62Phones;
    // The tables that several datasets share are settled above; here the first dataset of the
    // table is taken.
    for (int set = 0; set < kOrder62SetCount; ++set)
        if (table == QLatin1String(Order62SetDef(set).table))
            return set;
    return -1;
}

void SetFields(TDataSet& dataSet, const TOwnerListRow& row, const QString& storedLink, const QString& link)
{
    for (const auto& [column, value] : row.Values()) {
        // The link value arrives under the stored column's name and goes to the field called link;
        // other columns keep their names.
        const QString name = !storedLink.isEmpty() && column == storedLink ? link : column;
        if (TField* field = dataSet.FindField(name))
            field->SetValue(value);
    }
}

} // namespace

void TOrder62SetSink::Put(const TOwnerListRow& row)
{
    const int set = SetOfRow(row);
    if (set < 0)
        throw Exception(QStringLiteral("Строки таблицы %1 не входят в список владельцев.").arg(row.Table()));
    const TOrder62SetDef& def = Order62SetDef(set);
    const QString link = def.link ? QLatin1String(def.link) : QString();
    const QString storedLink = def.storedLink ? QLatin1String(def.storedLink) : link;
    if (def.master >= 0) {
        // The master row becomes current, so that the new row is one of those
        // its dataset shows.
        TDataSet& master = FOrder.tbl(def.master);
        // A pending edit of the master has to end before Locate moves to another row.
        master.CheckBrowseMode();
        master.Locate(QLatin1String(Order62SetDef(def.master).key), row.Value(storedLink));
    }
    TDataSet& dataSet = FOrder.tbl(set);
    dataSet.Append();
    SetFields(dataSet, row, storedLink, link);
    dataSet.Post();
}

void ReadIntoOwnerList(TDBOrder62& order, TDataSet& mainDataSet, const TOwnerListRow& main, const TOwnerListRows& rows)
{
    // With no values read, the main dataset is neither edited nor posted.
    if (!main.Values().empty()) {
        if (mainDataSet.State() != dsEdit && mainDataSet.State() != dsInsert)
            mainDataSet.Edit();
        SetFields(mainDataSet, main, QString(), QString());
        mainDataSet.Post();
    }
    TOrder62SetSink sink(order);
    rows.PutInto(sink);
}
