// The report tables copied into the database: the generic copy of a report
// table into a table of the same columns, the exact decimals of the tables
// and the small readers the corporate-action steps share.

#include "import/ReportImporter.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "core/locks/CounterList.h"
#include "core/text/Bcd.h"
#include "documents/reference/ParticipantLookups.h"

#include <QHash>
#include <QSet>

namespace {

// Rows sent to the database in one statement.
constexpr int kCopyBatch = 5000;

// A JSON string of the text.
void AppendJsonString(QByteArray& out, const QString& text)
{
    // Bytes are examined as uchar because plain char may be signed: the UTF-8 bytes of a Cyrillic
    // letter would then be negative and pass for control characters. Bytes from 0x80 up go through
    // unchanged, so the text stays UTF-8.
    out += '"';
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (uchar(c) < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[(uchar(c) >> 4) & 0xf];
            out += "0123456789abcdef"[uchar(c) & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

// A value as the database takes it from text: numbers keep every digit.
void AppendJsonValue(QByteArray& out, const QVariant& value, TFieldType type)
{
    // An explicit null rather than an empty text, which the database could not cast to a date or a
    // number.
    if (!value.isValid() || value.isNull()) {
        out += "null";
        return;
    }
    switch (type) {
    case ftDate:
        AppendJsonString(out, value.toDate().toString(Qt::ISODate));
        break;
    case ftDateTime:
        AppendJsonString(out, value.toDateTime().toString(Qt::ISODate));
        break;
    case ftBoolean:
        out += value.toBool() ? "true" : "false";
        break;
    default:
        AppendJsonString(out, value.toString());
    }
}

} // namespace

// Takes a comma or a point as the decimal sign: " 1250,75 " is trimmed and parsed as 1250.75.
// Blank text gives a default TBcd and does not reach the parser.
TBcd ReportDecimal(const QString& Text)
{
    QString text = Text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.isEmpty() ? TBcd() : TBcd::parse(text);
}

// Builds the decimal from the field's raw characters, not from its numeric value, so the digits
// are those written in the file and no binary floating point comes between.
TBcd TReportImporter::ReadDbfBcd(const TDbfTable& Table, const QString& Field)
{
    return ReportDecimal(QString::fromLatin1(Table.RawFieldText(Field)));
}

QString TReportImporter::ReadDbfReference(const QString& Table)
{
    return ReadDbfField(Table, QStringLiteral("reference"));
}

// Reads the field from the table's first row. A missing table, a missing field and a table without
// rows all give an empty string, so callers cannot tell these cases apart. It uses the shared
// FDataSet, so it must not be called while another table is being walked there.
QString TReportImporter::ReadDbfField(const QString& Table, const QString& Field)
{
    if (!ReportFileExists(Table))
        return QString();
    OpenReportTable(Table);
    FDataSet->First();
    const TField* field = FDataSet->FindField(Field);
    // The text is taken before Close, since the field belongs to the open table.
    const QString value = field == nullptr || FDataSet->Eof() ? QString() : field->AsString();
    FDataSet->Close();
    return value;
}

// Joins the security codes of all rows, in file order and with repeats, into one text for the
// report's sec_code. When the table has no such field the list is empty and the update still runs.
void TReportImporter::UpdateReportSecCodes(const QString& Table)
{
    if (!ReportFileExists(Table))
        return;
    OpenReportTable(Table);
    QStringList codes;
    if (const TField* field = FDataSet->FindField(QStringLiteral("security_c")))
        for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
            codes << field->AsString();
    FDataSet->Close();
    QString joined = codes.join(QStringLiteral(", "));
    // The text is held to 50 characters: 47 kept plus three dots. Four codes of 12 characters make
    // 48 + 3 * 2 = 54 and are cut, possibly inside a code; three make 40 and stay whole.
    if (joined.size() > 50)
        joined = joined.left(47) + QStringLiteral("...");
    ExecParamSQL(QStringLiteral("update reports set sec_code = :P0 where report_id = :P1"), {joined, FReportID},
                 {ftString, ftLargeint});
}

void TReportImporter::UpdateCorpActionStatusCodes(const QString& Table, int CorpActionId)
{
    if (!ReportFileExists(Table))
        return;
    OpenReportTable(Table);
    // The order of the names is the order of :P0 to :P3 in the update below, so the two must
    // change together.
    const QStringList names{QStringLiteral("stat_cod"), QStringLiteral("stat_cod_n"), QStringLiteral("reas_cod"),
                            QStringLiteral("reas_cod_n")};
    QVariantList values;
    FDataSet->First();
    for (const QString& name : names)
        if (const TField* field = FDataSet->FindField(name))
            values << field->AsString();
    // A field that was not found adds no value, which would shift the later ones to wrong
    // parameters. The sizes are therefore compared, and with a field missing or no row the stored
    // codes are left as they are.
    const bool complete = values.size() == names.size() && !FDataSet->Eof();
    FDataSet->Close();
    if (!complete)
        return;
    ExecParamSQL(QStringLiteral("update ol_corp_actions set stat_cod = :P0, stat_cod_n = :P1, reas_cod = :P2, "
                                "reas_cod_n = :P3 where corp_action_id = :P4"),
                 values << CorpActionId, {ftString, ftString, ftString, ftString, ftInteger});
}

// Compares the rests of type '1' with those of type '5' for the same account. The outer join keeps
// accounts that have no type '5' row; those come with a null ol_carest_id. The first row that
// fails ends the walk, and an action without type '1' rows counts as matched.
bool TReportImporter::AllRestsMatched(int CorpActionId)
{
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select r1.provision, r5.ol_carest_id, r5.rest, r5.diff_rest from ol_corp_action_rests r1 "
                       "left outer join ol_corp_action_rests r5 on r5.corp_action_id = r1.corp_action_id and "
                       "r5.depo_acc_c = r1.depo_acc_c and r5.rest_type = '5' where r1.corp_action_id = :P0 and "
                       "r1.rest_type = '1'"),
        {CorpActionId}, {ftInteger});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const bool checked = !rows->FBNIsNull(QStringLiteral("ol_carest_id"));
        // The rests are stored as decimal texts.
        const TBcd diff = ReportDecimal(rows->FBNS(QStringLiteral("diff_rest")));
        // A missing type '5' row also has a blank difference, so checked must hold before a zero
        // means agreement.
        const bool noDiff = checked && diff.isZero();
        // Provision "M" demands a type '5' row with zero difference. Otherwise a missing row
        // passes, and so does a difference equal to the whole rest: with rest 100, differences 0
        // and 100 pass and 40 fails.
        if (rows->FBNS(QStringLiteral("provision")) == QLatin1String("M")) {
            if (!noDiff)
                return false;
        } else if (checked && !noDiff && diff != ReportDecimal(rows->FBNS(QStringLiteral("rest")))) {
            return false;
        }
    }
    return true;
}

// Works in three stages: it learns the target's columns from the database, decides which fields
// are copied plainly and which are computed, then sends the rows as JSON arrays that the database
// expands by the table's own row type. Column types are thus resolved by the database, not here.
void TReportImporter::CopyDbfToTable(const QString& TableFile, const QString& DbTable, const QString& IdField,
                                     const QString& LinkField, const QVariant& LinkValue)
{
    if (!ReportFileExists(TableFile))
        return;
    OpenReportTable(TableFile);
    // The count also sets how many ids are reserved below, one for each row of the walk.
    const int rows = FDataSet->RecordCount();
    if (rows == 0) {
        FDataSet->Close();
        return;
    }
    // The table's columns by name ignoring case; the report's fields of the same name are copied.
    QHash<QString, QString> columns;
    {
        const std::unique_ptr<TKVBQuery> cols = OpenParamQuery(
            QStringLiteral("select column_name::text as name from information_schema.columns where table_schema = "
                           "current_schema() and table_name = lower(:P0)"),
            {DbTable}, {ftString});
        for (cols->First(); !cols->Eof(); cols->Next()) {
            const QString name = cols->FBNS(QStringLiteral("name"));
            columns.insert(name.toLower(), name);
        }
    }
    if (columns.isEmpty())
        throw Exception(QStringLiteral("Нет таблицы %1").arg(DbTable));
    // Gives the column's name as the database spells it, or an empty string when the table lacks
    // it. The JSON keys must use that spelling, as the statement quotes the names.
    const auto column = [&](const QString& name) { return columns.value(name.toLower()); };
    const QString file = TableFile.toLower();
    const bool coupons = file == QLatin1String("crpdetl.dbf");
    const bool rests = file == QLatin1String("crprests.dbf");
    const bool taxIds = file == QLatin1String("bpst_rur.dbf") || file == QLatin1String("bpst_cur.dbf");
    // These columns are written separately for each row, so they are kept out of the plain copy;
    // otherwise a key would appear twice in the JSON object.
    QSet<QString> setApart{IdField.toLower(), QStringLiteral("doc_id")};
    if (!LinkField.isEmpty())
        setApart.insert(LinkField.toLower());
    if (coupons)
        setApart << QStringLiteral("coupon_num") << QStringLiteral("face_value");
    if (rests)
        setApart << QStringLiteral("rest");

    // The fields copied as they stand, with their columns.
    std::vector<std::pair<const TField*, QString>> copied;
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        const TField& field = FDataSet->Fields(i);
        const QString target = column(field.FieldName());
        if (!target.isEmpty() && !setApart.contains(target.toLower()))
            copied.emplace_back(&field, target);
    }
    // The statement lists every column of the table, so one without a JSON key gets NULL and its
    // database default does not apply.
    QStringList names;
    for (const QString& name : columns)
        names << QStringLiteral("\"%1\"").arg(name);
    const QString insert = QStringLiteral("insert into %1 (%2) select %2 from json_populate_recordset(null::%1, "
                                          ":P0::json)")
                               .arg(DbTable, names.join(QStringLiteral(", ")));

    // One call reserves a block of ids and the rows take them in sequence: from 700, three rows
    // get 700, 701 and 702.
    int nextId = GetCounterList()->GetNextIDs(IdField, rows);
    QByteArray batch;
    int inBatch = 0;
    // Closes the array and sends it. With 12000 rows it runs at 5000, at 10000 and once after the
    // loop for the last 2000; after an exact multiple the last call finds nothing to send.
    const auto flush = [&] {
        if (inBatch == 0)
            return;
        batch += ']';
        ExecParamSQL(insert, {QString::fromUtf8(batch)});
        batch.clear();
        inBatch = 0;
    };
    const auto key = [&](const QString& column) {
        batch += ',';
        AppendJsonString(batch, column);
        batch += ':';
    };
    const QString idColumn = column(IdField);
    const QString docColumn = column(QStringLiteral("doc_id"));
    const QString linkColumn = LinkField.isEmpty() ? QString() : column(LinkField);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        batch += inBatch == 0 ? "[{" : ",{";
        AppendJsonString(batch, docColumn);
        batch += ':' + QByteArray::number(FRepDocID);
        if (!idColumn.isEmpty()) {
            key(idColumn);
            batch += QByteArray::number(nextId);
        }
        ++nextId;
        if (!linkColumn.isEmpty()) {
            key(linkColumn);
            // A boolean link must become a bare true or false; other values go as text for the
            // database to cast.
            AppendJsonValue(batch, LinkValue, LinkValue.typeId() == QMetaType::Bool ? ftBoolean : ftString);
        }
        // Computed values of this row by column name. They take precedence over the plain copy,
        // and an entry with an empty key, a column the table lacks, is dropped when written.
        QHash<QString, QVariant> apart;
        if (coupons) {
            if (const TField* num = FDataSet->FindField(QStringLiteral("COUPON_NUM")))
                apart.insert(column(QStringLiteral("COUPON_NUM")),
                             num->IsNull() ? QVariant() : QVariant(QString::number(num->AsLargeInt())));
            if (FDataSet->FindField(QStringLiteral("FACE_VALUE")))
                apart.insert(column(QStringLiteral("FACE_VALUE")),
                             ReadDbfBcd(*FDataSet, QStringLiteral("FACE_VALUE")).toString());
        }
        if (rests && FDataSet->FindField(QStringLiteral("REST")))
            apart.insert(column(QStringLiteral("REST")), ReadDbfBcd(*FDataSet, QStringLiteral("REST")).toString());
        if (rests || taxIds) {
            const TField* account = FDataSet->FindField(QStringLiteral("DEPO_ACC_C"));
            QString acc, section;
            // The account is replaced only when it splits into account and section. If it does
            // not, DEPO_ACC_C is absent from apart and the field is copied as it stands, which is
            // why it is not in setApart.
            if (account && SplitAccountSection(account->AsString(), acc, section)) {
                apart.insert(column(QStringLiteral("DEPO_ACC_C")), acc);
                const QString sectionColumn =
                    column(rests ? QStringLiteral("SECTION_CODE") : QStringLiteral("SECTION_CO"));
                if (!sectionColumn.isEmpty())
                    apart.insert(sectionColumn, section);
            }
        }
        for (const auto& [field, target] : copied) {
            if (apart.contains(target))
                continue;
            key(target);
            AppendJsonValue(batch, field->Value(), field->DataType());
        }
        for (auto it = apart.cbegin(); it != apart.cend(); ++it) {
            if (it.key().isEmpty())
                continue;
            key(it.key());
            AppendJsonValue(batch, it.value(), ftString);
        }
        batch += '}';
        if (++inBatch >= kCopyBatch)
            flush();
    }
    flush();
    FDataSet->Close();
}
