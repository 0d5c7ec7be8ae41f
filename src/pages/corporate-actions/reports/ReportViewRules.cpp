/*
 * Holds the decisions behind showing a received report as free functions that keep no state
 * between calls. Most take a report mode or ready-made texts and return table names, field
 * definitions, columns, captions or colours; only GetReportCrystalVersion opens a file. The
 * generation it returns is the kind of version UsesNewerGeneration and NeedsAnsiConversion weigh
 * against the force flag. The functions that fill the view table take their source file, added
 * fields and value texts from here, so field names must agree on both sides. The session query and
 * its parameter list are built separately and match only by order.
 */
#include "pages/corporate-actions/reports/ReportViewRules.h"

#include "core/dbf/HalcUtil.h"
#include "core/text/Bcd.h"
#include "core/text/StrUtils.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include <memory>

// --- the print-form generation ---

bool HasOemText(const QByteArray& text)
{
    // One deciding byte is enough. "О" is 0x8E in CP866, which gives true, but 0xCE in
    // Windows-1251, which does not. Bytes 0xE0-0xF1 are letters in both code pages, so they never
    // decide, and a text whose only letters lie there counts as not CP866.
    for (const char c : text) {
        const uchar b = uchar(c);
        const bool oemLetter = (b >= 0x81 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1);
        const bool ansiLetter = b == 0xA8 || b == 0xB8 || b >= 0xC0;
        if (oemLetter && !ansiLetter)
            return true;
    }
    return false;
}

// The checks run from the cheapest to the dearest, and each doubtful case falls back to the older
// generation, so the caller gets a usable number and no standard exception.
int GetReportCrystalVersion(const QString& reportHeaderPath, bool force)
{
    if (!QFileInfo::exists(reportHeaderPath))
        return kOlderReportGeneration;
    try {
        TDbfTable table;
        table.SetTableName(reportHeaderPath);
        table.Open();
        if (table.IsEmpty())
            return kOlderReportGeneration;
        table.First();
        // A missing field, a null and any text but "11" are treated alike: the folder does not
        // declare the newer generation, and force decides what happens next.
        if (const TField* version = table.FindField(QStringLiteral("version_cr")))
            if (!version->IsNull() && version->AsString().trimmed() == QLatin1String("11"))
                return kNewerReportGeneration;
        // Without force the texts are not examined, so a folder that lacks the mark is of the
        // older generation whatever its encoding.
        if (!force)
            return kOlderReportGeneration;
        // The scan needs the undecoded bytes, because a decoded text no longer shows which code
        // page it came from. The table still stands on its first row, so only that row is judged.
        for (int i = 0; i < table.FieldCount(); ++i)
            if (HasOemText(table.RawFieldText(table.Fields(i).FieldName())))
                return kOlderReportGeneration;
        return kNewerReportGeneration;
    } catch (const std::exception&) {
        // Opening or reading may fail halfway; the result is then the same as for a missing file.
        return kOlderReportGeneration;
    }
}

bool UsesNewerGeneration(int version, bool force)
{
    return force || version == kNewerReportGeneration;
}

// For version 6 with force the result is true; for 6 without force, or 11 with it, false. Tables
// already of the newer generation must not be converted, since a second decoding would garble
// their letters.
bool NeedsAnsiConversion(int version, bool force)
{
    return UsesNewerGeneration(version, force) && version == kOlderReportGeneration;
}

// --- the view table ---

bool ReportTypeOfForm(const QString& outForm, TReportType& type)
{
    // Blanks around the form and its case are ignored, so " ms140 " selects rtNetto. For an
    // unknown form the output argument keeps its former value, so the caller must test the result
    // first.
    static const std::pair<const char*, TReportType> kForms[] = {
        {"IS401", rtIS401}, {"IS411", rtIS411}, {"MS140", rtNetto}};
    for (const auto& [form, mode] : kForms)
        if (outForm.trimmed().compare(QLatin1String(form), Qt::CaseInsensitive) == 0) {
            type = mode;
            return true;
        }
    return false;
}

// rtNetto leaves the switch and takes the final return, as would a value outside the enumeration.
// The other switches over the mode here follow the same pattern.
QString ReportSourceTable(TReportType type)
{
    switch (type) {
    case rtIS401:
        return QStringLiteral("sttds.dbf");
    case rtIS411:
        return QStringLiteral("oprp.dbf");
    case rtNetto:
        break;
    }
    return QStringLiteral("clirtr.dbf");
}

// Each definition reads name, type, width and decimals. A name changed here must also change where
// the view table is filled, because setting a field the table lacks does nothing.
QStringList ReportViewAddedFields(TReportType type)
{
    switch (type) {
    case rtIS401:
        return {QStringLiteral("SECTION_CD;C;28;0")};
    case rtIS411:
        return {QStringLiteral("BASE_ON;C;160;0"), QStringLiteral("SNAME;C;35;0"), QStringLiteral("SECTION_CD;C;28;0"),
                QStringLiteral("OPERDAY_DT;C;20;0")};
    case rtNetto:
        break;
    }
    return {QStringLiteral("REP_NO;C;20;0"), QStringLiteral("DOC_ID;N;12;0")};
}

QString LocaleDecimalSeparator()
{
    return QLocale().decimalPoint();
}

// With "," as the separator "1 234.50" becomes "1234,50". Only the plain blank is removed, and a
// comma already in the text stays as it is.
QString NormalizeAmount(const QString& text, const QString& decimalSeparator)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    result.replace(QLatin1Char('.'), decimalSeparator);
    return result;
}

// The flag tells whether the source has the field, not whether the row fills it, so an empty
// identifier still gets its brackets. Both values go into one arg call, so a "%2" inside the code
// is not replaced.
QString SectionCaption(const QString& sectionCode, const QString& sectionId, bool hasSectionId)
{
    return hasSectionId ? QStringLiteral("%1 (%2)").arg(sectionCode, sectionId) : sectionCode;
}

// The counter-order's name alone decides whether the second part appears; a counter-order date
// without a name is dropped.
QString BaseOnText(const QString& contragent, const QString& createDate, const QString& cvitContr,
                   const QString& cvitCreate)
{
    const QString own = contragent + QLatin1Char(' ') + createDate;
    return cvitContr.isEmpty() ? own : own + QStringLiteral("; ") + cvitContr + QLatin1Char(' ') + cvitCreate;
}

QString ShortNameText(const QString& shortName, const QString& nameAddition)
{
    return nameAddition.isEmpty() ? shortName : QStringLiteral("%1 %2").arg(shortName, nameAddition);
}

QString OperDayText(const QDate& operDay, const QString& time)
{
    return operDay.isValid() ? operDay.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + time : QString();
}

// The time of a date-time value is cut off; a value of another type gets its ordinary text form.
QString ReportDateText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString();
}

// --- captions ---

QString IS401Caption(const QString& account, const QDate& endDate)
{
    return QStringLiteral("Отчет/Выписка по счету %1 на %2")
        .arg(account, FormatDateWords(QStringLiteral("г."), QString(), false, endDate));
}

QString IS411Caption(const QString& account, const QDate& startDate, const QString& startTime,
                     const QDate& endDate, const QString& endTime)
{
    return QStringLiteral("Отчет об операциях по счету %1 с %2 %3 по %4 %5")
        .arg(account, FormatDateWords(QString(), QString(), false, startDate), startTime,
             FormatDateWords(QString(), QString(), false, endDate), endTime);
}

// --- columns ---

const char* ReportKeyField(TReportType type)
{
    switch (type) {
    case rtIS401:
        return "rp_rest_id";
    case rtIS411:
        return "oprp_id";
    case rtNetto:
        break;
    }
    return "rpclir_id";
}

// The lists are function statics, so the returned reference stays valid after the call. The flags
// after the caption are groupable, visible and right-aligned, in that order: SORT_ORDER is present
// but hidden, and the MS140 amount is right-aligned and not groupable.
const std::vector<TReportColumn>& ReportColumns(TReportType type)
{
    static const std::vector<TReportColumn> kIS401 = {
        {"SECTION_CD", "Раздел счета депо (идентификатор)"},
        {"SECURITY_C", "Код ценной бумаги"},
        {"SECURITY_S", "Краткое наименование ц/б"},
        {"STATE_REGI", "Регистрационный номер"},
        {"SEQ_AMO", "Остаток", false},
    };
    static const std::vector<TReportColumn> kIS411 = {
        {"SECTION_CD", "Раздел счета депо (идентификатор)"},
        {"SECURITY_C", "Код ценной бумаги"},
        {"STATE_REGI", "Регистрационный номер"},
        {"SECURITY_S", "Краткое наименование ц/б"},
        {"BASE_ON", "Основание(дата и № поручения)"},
        {"ORDERS_TYP", "Код Операции"},
        {"DEPO_OPER_", "№ операции"},
        {"OPERDAY_DT", "Дата/время операции"},
        {"REGISTR_DA", "Дата операции в реестре/депозитарии:"},
        {"BALANCE_TU", "Кол-во (направл.)", false},
        {"CORR_ACC_C", "Корреспондирующий счет"},
        {"CORR_SECT_", "Корреспондирующий раздел"},
        {"SNAME", "Краткое наим.Контрагента"},
        {"DEPOS_NAME", "Краткое наим депозитария. Контрагента"},
        {"SORT_ORDER", "", true, false},
    };
    static const std::vector<TReportColumn> kNetto = {
        {"depo_acc_c", "Номер счета депо"},
        {"deponent_c", "Депонент"},
        {"deponent_s", "Краткое наименование"},
        {"SECTION_CO", "Раздел счета депо"},
        {"SECT_type_", "Тип раздела счета депо"},
        {"SECURITY_C", "Код ценной бумаги"},
        {"ISS_SHORT_", "Краткое наименование ц/б"},
        {"STATE_REGI", "Номер регистрационный / идентификационный"},
        {"SEQ_AMO", "Количество", false, true, true},
        {"REP_NO", "Рег.номер отчета"},
    };
    switch (type) {
    case rtIS401:
        return kIS401;
    case rtIS411:
        return kIS411;
    case rtNetto:
        break;
    }
    return kNetto;
}

// The mode's number becomes part of the name, rtIS411 giving the form's name and "1". Reordering
// the enumeration would therefore point existing names at another mode.
QString ReportSettingsName(const QString& formName, TReportType type)
{
    return QStringLiteral("%1%2").arg(formName).arg(int(type));
}

// --- colours and order ---

TRowTone IS411RowTone(const QString& operationNumber, const QString& quantity)
{
    // This test comes first, so a balance row with the quantity "-5" is still a rest row, not a
    // negative one.
    if (operationNumber.contains(QStringLiteral(". ост")))
        return TRowTone::Rest;
    const QString text = quantity.trimmed();
    if (text.startsWith(QLatin1Char('-')))
        return TRowTone::Negative;
    if (!text.isEmpty() && text.at(0).isDigit())
        return TRowTone::Positive;
    return TRowTone::None;
}

// No tone gives an invalid QColor, which callers can tell from a real colour with isValid.
QColor ToneColour(TRowTone tone, const TReportColours& colours)
{
    switch (tone) {
    case TRowTone::Positive:
        return colours.positive;
    case TRowTone::Negative:
        return colours.negative;
    case TRowTone::Rest:
        return colours.rest;
    case TRowTone::None:
        break;
    }
    return QColor();
}

QColor StoredColour(const QColor& colour)
{
    return colour.rgb() == qRgb(255, 255, 255) ? QColor(254, 255, 255) : colour;
}

bool IsDecimalOrderField(const QString& fieldName)
{
    return fieldName.compare(QLatin1String("BALANCE_TU"), Qt::CaseInsensitive) == 0
           || fieldName.compare(QLatin1String("SEQ_AMO"), Qt::CaseInsensitive) == 0;
}

namespace {

// Accepts either separator, so "1 234,50" is parsed as "1234.50". The value is meaningful only
// when the function returns true.
bool AmountOfText(const QString& text, TBcd& value)
{
    QString plain = text;
    plain.remove(QLatin1Char(' '));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = TBcd::fromString(plain, &ok);
    return ok;
}

} // namespace

// As decimals "9" comes before "10", which a text comparison would reverse. If either side is no
// number, both are compared as texts, and that result is reduced to -1, 0 or 1.
int CompareAmountTexts(const QString& a, const QString& b)
{
    TBcd x;
    TBcd y;
    if (AmountOfText(a, x) && AmountOfText(b, y))
        return x.compare(y);
    const int byText = QString::compare(a, b, Qt::CaseInsensitive);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

// One matching field among the group's fields is enough, in any case of letters; an empty list
// gives false.
bool SumsGroupAmounts(TReportType type, const QStringList& groupFields)
{
    static const QStringList kSummed = {QStringLiteral("SECURITY_C"), QStringLiteral("SECURITY_S"), QStringLiteral("STATE_REGI")};
    if (type != rtIS401)
        return false;
    for (const QString& field : groupFields)
        if (kSummed.contains(field, Qt::CaseInsensitive))
            return true;
    return false;
}

// --- the trading session's reports ---

QString SessionReportsSql(bool allOfDay)
{
    QStringList lines = {QStringLiteral("select max(df.file_id) as file_id, r.report_id, d.doc_id, d.doc_num"),
                         QStringLiteral("from reports r, doc_file df, documents d"),
                         QStringLiteral("where r.doc_id = df.doc_id"),
                         QStringLiteral("  and df.Relation_type = 'REPORT'")};
    // The placeholders are numbered as they are added. For the current report P0 is the document
    // and P1 to P3 are person_code, maker_code and the date; for the whole day those three become
    // P0 to P2.
    int next = 0;
    if (!allOfDay)
        lines << QStringLiteral("  and r.doc_id = :P%1").arg(next++);
    lines << QStringLiteral("  and r.person_code = :P%1").arg(next);
    lines << QStringLiteral("  and r.maker_code = :P%1").arg(next + 1) << QStringLiteral("  and r.doc_id = d.doc_id");
    // The cast drops the time of day, so the comparison is by calendar day. The subquery keeps a
    // document only if none with the same number has a higher DOC_ID, whatever that other
    // document's date or form.
    lines << QStringLiteral("  and d.doc_date::date = :P%1").arg(next + 2)
          << QStringLiteral("  and r.out_form = 'MS140' ")
          << QStringLiteral("  and (not exists (select 1 from documents where DOC_NUM = d.DOC_NUM and DOC_ID > d.DOC_ID))")
          << QStringLiteral("group by r.report_id, d.doc_id, d.doc_num ") << QStringLiteral("order by r.report_id");
    return lines.join(QStringLiteral("\r\n"));
}

// The order must follow the numbering in SessionReportsSql, and both calls need the same allOfDay;
// otherwise the values shift by one placeholder.
QVariantList SessionReportsParams(bool allOfDay, int docId, const QString& tradeSystem, const QString& depository,
                                  const QDate& tradeDate)
{
    QVariantList params;
    if (!allOfDay)
        params << docId;
    params << tradeSystem << depository << tradeDate;
    return params;
}
